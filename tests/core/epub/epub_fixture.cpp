/*
 * Turns a FixtureBook into the bytes of an EPUB archive. make_epub() writes the container file
 * that points to the package document, then the package document, the navigation files the book
 * asks for, its sections and its extra entries. The private helpers each return one document as a
 * string, and has_nav() and has_ncx() decide both what the manifest lists and what the archive
 * holds, so the two stay in step. Text and hrefs go into the markup as given, so a caller who
 * wants a well-formed document must pass them already escaped.
 */
#include "epub_fixture.hpp"

#include "archive/zip_writer.hpp"

namespace pelio::epub::testing {
namespace {

std::string nav_list(const std::vector<FixtureTocEntry>& entries) {
  std::string out = "<ol>";
  for (const auto& entry : entries) {
    out += "<li><a href=\"" + entry.href + "\">" + entry.label + "</a>";
    // Children go inside the li of their parent, before it closes, which is how the navigation
    // document expresses nesting. An empty child list writes no ol.
    if (!entry.children.empty()) out += nav_list(entry.children);
    out += "</li>";
  }
  return out + "</ol>";
}

// The landmarks list comes first on purpose of the format's epub:type: a reader that took the
// first nav instead of the one typed toc would show "Landmark" as the contents.
std::string nav_document(const FixtureBook& book) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">"
         "<head><title>Contents</title></head><body>"
         "<nav epub:type=\"landmarks\"><ol><li><a href=\"nav.xhtml\">Landmark</a></li></ol></nav>"
         "<nav epub:type=\"toc\" id=\"toc\"><h1>Contents</h1>" +
         nav_list(book.toc) + "</nav></body></html>";
}

// Numbers the entries depth first through the shared counter. For "First" with the child "Second",
// followed by a sibling, the numbers are 1, 2 and 3.
std::string nav_points(const std::vector<FixtureTocEntry>& entries, int& order) {
  std::string out;
  for (const auto& entry : entries) {
    // Kept in a local copy because the recursive call below advances order for the children.
    const int number = ++order;
    out += "<navPoint id=\"p" + std::to_string(number) + "\" playOrder=\"" + std::to_string(number) +
           "\"><navLabel><text>" + entry.label + "</text></navLabel><content src=\"" + entry.href + "\"/>" +
           nav_points(entry.children, order) + "</navPoint>";
  }
  return out;
}

std::string ncx_document(const FixtureBook& book) {
  int order = 0;
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\"><head/>"
         "<docTitle><text>" +
         book.title + "</text></docTitle><navMap>" + nav_points(book.toc, order) + "</navMap></ncx>";
}

bool has_nav(const FixtureBook& book) {
  return book.navigation == FixtureNavigation::Nav || book.navigation == FixtureNavigation::Both;
}
bool has_ncx(const FixtureBook& book) {
  return book.navigation == FixtureNavigation::Ncx || book.navigation == FixtureNavigation::Both;
}

std::string package_document(const FixtureBook& book) {
  // The navigation document exists only in EPUB 3, so its presence sets the version; books with
  // only an NCX, or with no navigation, are written as 2.0.
  const bool epub3 = has_nav(book);
  std::string opf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"";
  opf += epub3 ? "3.0" : "2.0";
  opf += "\" unique-identifier=\"uid\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">";
  if (!book.title.empty()) opf += "<dc:title>" + book.title + "</dc:title>";
  opf += "<dc:identifier id=\"uid\">urn:uuid:1234</dc:identifier><dc:language>en</dc:language>"
         "<dc:creator>Ann Author</dc:creator></metadata><manifest>";
  if (epub3) opf += "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>";
  if (has_ncx(book)) opf += "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>";
  for (const auto& section : book.sections) {
    // Lets the manifest name differ from the archive name: make_epub() still stores the content
    // under file.
    const std::string& href = section.manifest_href.empty() ? section.file : section.manifest_href;
    opf += "<item id=\"" + section.id + "\" href=\"" + href + "\" media-type=\"" + section.media_type + "\"";
    if (!section.fallback.empty()) opf += " fallback=\"" + section.fallback + "\"";
    opf += "/>";
  }
  // Extras get only a manifest line. Their file exists only if extra_entries supplies it, so a
  // test can list an item that is missing from the archive.
  for (const auto& [id, href] : book.manifest_extras) {
    opf += "<item id=\"" + id + "\" href=\"" + href + "\" media-type=\"application/xhtml+xml\"/>";
  }
  opf += "</manifest><spine";
  // Refers to the manifest item with the id ncx written above, so a section must not use that id
  // itself.
  if (has_ncx(book)) opf += " toc=\"ncx\"";
  opf += ">";
  for (const auto& section : book.sections) opf += "<itemref idref=\"" + section.id + "\"/>";
  for (const auto& id : book.extra_spine_ids) opf += "<itemref idref=\"" + id + "\"/>";
  return opf + "</spine></package>";
}

}  // namespace

// The title sits in the head, outside the body, so it does not count towards the text taken from
// the page.
std::string xhtml_page(const std::string& body_markup, const std::string& head_title) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" +
         head_title + "</title></head><body>" + body_markup + "</body></html>";
}

std::string make_epub(const FixtureBook& book) {
  // An empty folder gives an empty prefix, which puts the package document at the archive root.
  const std::string folder = book.package_folder.empty() ? "" : book.package_folder + "/";
  archive::ZipWriter zip;
  // The EPUB container format wants this entry first and uncompressed, so it must stay ahead of
  // the other add() calls.
  zip.add("mimetype", "application/epub+zip", archive::Compression::Stored);
  zip.add("META-INF/container.xml",
          "<?xml version=\"1.0\"?>\n<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
          "<rootfiles><rootfile full-path=\"" +
              folder + "content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>");
  zip.add(folder + "content.opf", package_document(book));
  // The override has an effect only when the book has a navigation document at all.
  if (has_nav(book)) zip.add(folder + "nav.xhtml", book.nav_override.empty() ? nav_document(book) : book.nav_override);
  if (has_ncx(book)) zip.add(folder + "toc.ncx", ncx_document(book));
  for (const auto& section : book.sections) zip.add(folder + section.file, section.content);
  // These names are full archive paths; unlike section files they do not get the package folder in
  // front.
  for (const auto& [name, bytes] : book.extra_entries) zip.add(name, bytes);
  return zip.finish();
}

}  // namespace pelio::epub::testing
