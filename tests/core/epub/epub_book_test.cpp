/*
 * Builds small EPUB files in memory, opens them and checks what the reader makes of them. Most
 * cases start from one three-section fixture, varied by the kind of navigation, by damaged parts
 * or by extra entries; others write the ZIP by hand to leave out what the fixture builder would
 * add. The checks cover metadata, reading order, contents list, entry lookup and the wording of
 * errors. Together they draw the line between damage that stops a book from opening and damage it
 * opens in spite of.
 */
#include "epub/epub_book.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archive/zip_writer.hpp"
#include "epub_fixture.hpp"

namespace pelio::epub {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::FixtureBook;
using testing::FixtureNavigation;
using testing::make_epub;
using testing::xhtml_page;

// Passing no limits uses the archive reader's defaults. The bytes move into a memory blob that is
// handed to the book, so nothing else has to be kept by the caller.
std::unique_ptr<EpubBook> open_epub(std::string bytes, archive::ArchiveLimits limits = {}) {
  return std::make_unique<EpubBook>(shell::make_memory_blob(std::move(bytes)), limits);
}

// Returns the message of what f throws. If nothing is thrown, the result is "(no error)", which
// matches none of the expected messages and so fails the comparison visibly.
template <typename F>
std::string error_of(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

std::vector<std::string> spine_paths(const EpubBook& book) {
  std::vector<std::string> paths;
  for (const auto& item : book.spine()) paths.push_back(item.path);
  return paths;
}

// The fixture is untidy on purpose: extra spaces and a line break in title and label, and a file
// name with a space that the manifest and contents list write as %20. The tests expect the cleaned
// forms.
FixtureBook three_section_book(FixtureNavigation navigation) {
  FixtureBook book;
  book.title = "  The   Voyage ";
  book.navigation = navigation;
  book.sections = {{"text/title.xhtml", "title", xhtml_page("<h1>The Voyage</h1>")},
                   {"text/ch 1.xhtml", "c1", xhtml_page("<p>One</p>"), "application/xhtml+xml", "text/ch%201.xhtml"},
                   {"text/ch2.xhtml", "c2", xhtml_page("<p>Two</p>")}};
  book.toc = {{"text/ch%201.xhtml", "Part One", {{"text/ch%201.xhtml#s2", "A Scene"}}},
              {"text/ch2.xhtml", " The\n Storm "}};
  book.extra_entries = {{"OEBPS/styles/book.css", "p { margin: 0 }"}};
  return book;
}

TEST(EpubBook, ReadsPackageAndContentsOfEpub3AndEpub2Books) {
  // Both kinds of navigation go through the same expectations, so callers see one contents list
  // whichever the book carries.
  for (const auto navigation : {FixtureNavigation::Nav, FixtureNavigation::Ncx}) {
    SCOPED_TRACE(navigation == FixtureNavigation::Nav ? "EPUB 3 navigation document" : "EPUB 2 NCX");
    const auto book = open_epub(make_epub(three_section_book(navigation)));

    EXPECT_EQ(book->metadata().title, "The Voyage");
    EXPECT_THAT(book->metadata().creators, ElementsAre("Ann Author"));
    EXPECT_EQ(book->metadata().identifier, "urn:uuid:1234");
    EXPECT_EQ(book->metadata().language, "en");
    EXPECT_EQ(book->package().path, "OEBPS/content.opf");
    // Manifest paths are relative to the package document, so they gain its folder, OEBPS/. The
    // %20 is decoded, giving the name under which the entry is stored in the archive.
    EXPECT_THAT(spine_paths(*book), ElementsAre("OEBPS/text/title.xhtml", "OEBPS/text/ch 1.xhtml", "OEBPS/text/ch2.xhtml"));
    EXPECT_EQ(book->spine()[1].idref, "c1");
    EXPECT_EQ(book->spine()[1].media_type, "application/xhtml+xml");

    const auto& toc = book->toc();
    ASSERT_EQ(toc.size(), 2u);
    EXPECT_EQ(toc[0].label, "Part One");
    EXPECT_EQ(toc[0].href, "OEBPS/text/ch 1.xhtml");
    ASSERT_EQ(toc[0].children.size(), 1u);
    // The fragment stays on the target after the path in front of it has been resolved and
    // decoded.
    EXPECT_EQ(toc[0].children[0].href, "OEBPS/text/ch 1.xhtml#s2");
    EXPECT_EQ(toc[1].label, "The Storm");

    // Lookup accepts a leading slash and resolves ".." inside the archive, so links from a page
    // can be passed on without tidying them first.
    EXPECT_EQ(book->read_entry("/OEBPS/styles/../styles/book.css"), "p { margin: 0 }");
    EXPECT_EQ(book->media_type("OEBPS/styles/book.css"), "text/css");
    EXPECT_EQ(book->media_type("OEBPS/text/ch2.xhtml"), "application/xhtml+xml");
  }
}

// Without a container file, the package document has to be found by looking through the archive.
// It lies at the top level here, so the spine paths carry no folder.
TEST(EpubBook, PrefixedPackageElementsAndMissingContainerStillOpen) {
  archive::ZipWriter zip;
  zip.add("mimetype", "application/epub+zip", archive::Compression::Stored);
  // Elements must be recognised with a namespace prefix. The cover meta names the manifest id img,
  // which leads to cover.jpg. The itemref "unknown" matches no manifest item and is dropped from
  // the spine.
  zip.add("book.opf",
          "<opf:package xmlns:opf='http://www.idpf.org/2007/opf' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
          "<opf:metadata><dc:title>Prefixed</dc:title><opf:meta name='cover' content='img'/></opf:metadata>"
          "<opf:manifest><opf:item id='a' href='a.html' media-type='text/html'/>"
          "<opf:item id='img' href='cover.jpg' media-type='image/jpeg'/></opf:manifest>"
          "<opf:spine><opf:itemref idref='a'/><opf:itemref idref='unknown'/></opf:spine></opf:package>");
  zip.add("a.html", "<p>Hello</p>");
  const auto book = open_epub(zip.finish());
  EXPECT_EQ(book->metadata().title, "Prefixed");
  EXPECT_THAT(spine_paths(*book), ElementsAre("a.html"));
  EXPECT_EQ(book->package().cover_path, "cover.jpg");
  EXPECT_TRUE(book->toc().empty());
}

TEST(EpubBook, BadInputFailsClearlyOrOpensWithWhatCouldBeRead) {
  archive::ZipWriter plain_zip;
  plain_zip.add("readme.txt", "not a book");

  // The container points to a package document that is not in the archive. This must be told apart
  // from the plain ZIP above, which has neither.
  std::string missing_package_bytes;
  {
    archive::ZipWriter zip;
    zip.add("mimetype", "application/epub+zip", archive::Compression::Stored);
    zip.add("META-INF/container.xml",
            "<container><rootfiles><rootfile full-path='OEBPS/content.opf'/></rootfiles></container>");
    missing_package_bytes = zip.finish();
  }
  // Here the package document is found, but it ends in the middle of the title, so it cannot be
  // parsed.
  std::string broken_package_bytes;
  {
    archive::ZipWriter zip;
    zip.add("META-INF/container.xml", "<container><rootfiles><rootfile full-path='p.opf'/></rootfiles></container>");
    zip.add("p.opf", "<package><metadata><dc:title>Broken");
    broken_package_bytes = zip.finish();
  }
  FixtureBook empty_spine;
  empty_spine.sections = {};

  // Each case gets one step further than the one before: not a ZIP, no package named, package
  // missing, package unreadable, package without sections. Just the start of the message is
  // compared, so details may follow it.
  const std::pair<std::string, std::string> failures[] = {
      {"%PDF-1.7 not a zip at all", "Not a ZIP archive"},
      {plain_zip.finish(), "Not an EPUB: no META-INF/container.xml and no package document"},
      {missing_package_bytes, "EPUB package document not found"},
      {broken_package_bytes, "EPUB package document is not valid XML"},
      {make_epub(empty_spine), "EPUB has no readable sections (empty spine)"},
  };
  for (const auto& failure : failures)
    EXPECT_THAT(error_of([&] { open_epub(failure.first); }), StartsWith(failure.second));

  // A spine entry pointing at a missing file and a malformed navigation
  // document: the book opens, with the NCX as its contents list.
  FixtureBook damaged = three_section_book(FixtureNavigation::Both);
  // This item is in the manifest and its file is missing, so it keeps its place as the fourth
  // spine entry. An idref without a manifest item is dropped instead.
  damaged.manifest_extras = {{"ghost", "text/ghost.xhtml"}};
  damaged.extra_spine_ids = {"ghost"};
  damaged.nav_override = "<html><body><nav epub:type='toc'><ol><li><a href='x'>unclosed";
  const auto book = open_epub(make_epub(damaged));
  EXPECT_EQ(book->spine().size(), 4u);
  EXPECT_EQ(book->spine().back().path, "OEBPS/text/ghost.xhtml");
  // The navigation document is preferred when it can be read. Cut off here, it gives way to the
  // NCX, whose two entries prove where the list came from.
  ASSERT_EQ(book->toc().size(), 2u);
  EXPECT_EQ(book->toc()[1].label, "The Storm");

  // Malformed navigation and no NCX: no contents, still a book.
  FixtureBook nav_only = three_section_book(FixtureNavigation::Nav);
  nav_only.nav_override = "<<<not xml";
  EXPECT_TRUE(open_epub(make_epub(nav_only))->toc().empty());
}

TEST(EpubBook, PathsEscapingTheArchiveAreRefused) {
  FixtureBook fixture = three_section_book(FixtureNavigation::Nav);
  // From OEBPS/, the first ".." reaches the top of the archive and the second leaves it, so this
  // item has no path inside and never enters the spine.
  fixture.manifest_extras = {{"evil", "../../evil.xhtml"}};
  fixture.extra_spine_ids = {"evil"};
  fixture.extra_entries.push_back({"../evil.xhtml", xhtml_page("<p>outside</p>")});
  // Starts in a real folder, but the two steps up still end above the top. A check of the first
  // characters alone would miss it.
  fixture.extra_entries.push_back({"OEBPS/../../evil2.xhtml", xhtml_page("<p>outside</p>")});
  const auto book = open_epub(make_epub(fixture));

  EXPECT_EQ(book->spine().size(), 3u);  // the escaping item is left out
  for (const auto& entry : book->archive().entries()) EXPECT_THAT(entry.name, ::testing::Not(HasSubstr("evil")));
  // The names were left out when the archive was listed, and lookup does not bend such a path back
  // to the top level. It reports the entry as not found, while a ".." that stays inside resolves
  // normally.
  EXPECT_THAT(error_of([&] { book->read_entry("../evil.xhtml"); }), StartsWith("Archive entry not found"));
  EXPECT_THAT(error_of([&] { book->read_entry("OEBPS/../../evil2.xhtml"); }), StartsWith("Archive entry not found"));
}

}  // namespace
}  // namespace pelio::epub
