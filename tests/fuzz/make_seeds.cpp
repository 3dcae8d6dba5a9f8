// Writes each fuzz target's seed corpus: small, valid examples of what the
// target reads, so the fuzzer starts from inputs that reach deep code.
// Usage: make_fuzz_seeds <folder>  (one sub-folder per target)
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <webp/encode.h>

#include "../core/comic/comic_fixtures.hpp"
#include "../core/epub/epub_fixture.hpp"
#include "../core/mobi/palm_writer.hpp"
#include "../core/pdf/pdf_fixture.hpp"
#include "../core/text/docx_fixture.hpp"
#include "archive/zip_writer.hpp"
#include "library/cover_image.hpp"
#include "pdf/png_encode.hpp"
#include "text/base64.hpp"

namespace {

using Seeds = std::vector<std::string>;
namespace epub = pelio::epub::testing;
namespace docx = pelio::text::testing;

// A small chapter with a numeric character reference, void tags, a script and a relative image,
// shared by the EPUB, HTML and content text seeds. kHtml and kContentText copy it while globals
// are being initialised, so it must stay defined above them.
const std::string kPage = epub::xhtml_page(
    "<h1 id='c1'>Chapter One</h1><p>It was a <em>bright</em> cold day&#160;in April.</p>"
    "<ul><li>one</li><li>two</li></ul><br/><script>var x = 1;</script><img src='../images/a.png' alt='A'/>");

// A package document full of edge cases: c1's href has an escaped space, c2's climbs out of the
// package folder, the last spine entry names an id the manifest lacks, and the cover is marked
// both the EPUB 2 way (meta) and the EPUB 3 way (cover-image).
const std::string kPackage = R"(<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="id">
<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Seed</dc:title><dc:creator>A. Writer</dc:creator>
<dc:language>en</dc:language><dc:identifier id="id">urn:uuid:1</dc:identifier><meta name="cover" content="img"/></metadata>
<manifest><item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>
<item id="c1" href="text/c%201.xhtml" media-type="application/xhtml+xml" fallback="c2"/>
<item id="c2" href="../escape.xhtml" media-type="application/xhtml+xml"/>
<item id="img" href="images/a.png" media-type="image/png" properties="cover-image"/>
<item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/></manifest>
<spine toc="ncx"><itemref idref="c1"/><itemref idref="c2" linear="no"/><itemref idref="missing"/></spine></package>)";

// EPUB 3 contents with one list nested in another, and a last entry that is a bare span, so it has
// a label but no target.
const std::string kNav = R"(<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><body>
<nav epub:type="toc"><ol><li><a href="text/c%201.xhtml#c1">One</a><ol><li><a href="text/c2.xhtml">Two</a></li></ol></li>
<li><span>Heading only</span></li></ol></nav></body></html>)";

// The EPUB 2 counterpart of kNav: depth comes from a navPoint inside a navPoint, and the inner
// target carries a fragment.
const std::string kNcx = R"(<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/"><navMap>
<navPoint id="p1"><navLabel><text>One</text></navLabel><content src="text/c1.xhtml"/>
<navPoint id="p2"><navLabel><text>Two</text></navLabel><content src="text/c2.xhtml#x"/></navPoint></navPoint></navMap></ncx>)";

const std::string kContainer = R"(<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>)";

Seeds epub_books() {
  epub::FixtureBook plain;
  plain.sections = {{"text/ch1.xhtml", "ch1", kPage}, {"text/ch2.xhtml", "ch2", epub::xhtml_page("<p>Two</p>")}};
  plain.toc = {{"text/ch1.xhtml", "One", {{"text/ch2.xhtml", "Two", {}}}}};
  // Copied only once plain has its sections and contents, so the two books differ just in the kind
  // of navigation and the package folder.
  epub::FixtureBook ncx = plain;
  ncx.navigation = epub::FixtureNavigation::Ncx;
  ncx.package_folder = "";
  // A spine page may be a bare SVG document; the fourth field states its media type, which the
  // other sections leave at the default.
  epub::FixtureBook svg;
  svg.sections = {{"p.svg", "p", "<svg xmlns='http://www.w3.org/2000/svg'><text>Page</text></svg>", "image/svg+xml"}};
  return {epub::make_epub(plain), epub::make_epub(ncx), epub::make_epub(svg)};
}

// Two documents: the first covers styles, both lists and a table, the second covers what is
// reached through relationships, a link and a picture.
Seeds docx_files() {
  docx::DocxFixture simple;
  simple.styles = docx::heading_styles();
  simple.numbering = docx::list_numbering();
  simple.body = docx::styled_paragraph("Title", "Book") + docx::styled_paragraph("Heading1", "One") +
                docx::paragraph(docx::run("bold", "<w:b/>") + docx::run(" and plain")) +
                docx::list_paragraph(1, 0, "bullet") + docx::list_paragraph(2, 1, "number") +
                "<w:tbl><w:tr><w:tc>" + docx::text_paragraph("cell") + "</w:tc></w:tr></w:tbl>";
  docx::DocxFixture linked;
  // These ids must match the r:id and r:embed values in the body below, and the image target must
  // match the name under media, or the link and the picture lead nowhere.
  linked.relationships = {
      {"rIdLink", R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.org/" TargetMode="External")"},
      {"rIdImg", R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/pic.png")"}};
  // Just the eight-byte PNG signature: recognisable as a PNG, but with no image behind it.
  linked.media = {{"media/pic.png", "\x89PNG\r\n\x1a\n"}};
  linked.body = docx::paragraph(R"(<w:hyperlink r:id="rIdLink">)" + docx::run("site") + "</w:hyperlink>") +
                docx::paragraph(R"(<w:r><w:drawing><a:blip r:embed="rIdImg"/></w:drawing></w:r>)");
  return {simple.build(), linked.build()};
}

// The first archive mixes a stored entry, a run of 300 equal bytes, a name that climbs out of the
// folder and a folder entry without content. The second has no entries and is 4 + 18 = 22 bytes
// long.
Seeds zip_files() {
  pelio::archive::ZipWriter zip;
  zip.add("mimetype", "application/epub+zip", pelio::archive::Compression::Stored);
  zip.add("folder/a.txt", std::string(300, 'a'));
  zip.add("../escape.txt", "x");
  zip.add("folder/", "");
  Seeds seeds{zip.finish()};
  // An empty archive is its end record alone.
  seeds.push_back(std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  return seeds;
}

Seeds bundle_files() {
  pelio::archive::ZipWriter zip;
  // Starts with PK like a ZIP but is not one, so this seed reaches the bundle's own parts without
  // holding a readable book.
  zip.add("book.epub", "PK pretend book");
  zip.add("annotations.json", R"({"version":1,"highlights":[{"id":1,"text":"a","color":"teal","page":2}],)"
                              R"("bookmarks":[{"id":2,"label":"b","page":3}],"hlLabels":{"yellow":"Y"},"hlStyle":"box"})");
  zip.add("analysis.json", R"({"version":1,"nlp":{"totalTokens":5},"chapterTexts":[{"title":"c","href":null}]})");
  zip.add("subjects.json", R"({"subjects":["Sea"]})");
  // The file name climbs out of its folder, which a reader of the manifest has to cope with.
  zip.add("manifest.json", R"({"_pel":true,"version":1,"title":"T","fileName":"../t.epub","fileType":"epub"})");
  return {zip.finish()};
}

// Each string mixes ordinary markup with things unsafe_markup reports, or with loose structure: a
// script URL hidden by a leading space and mixed case, one in an SVG xlink:href, handlers, forms
// and frames, and table cells that are never closed.
const Seeds kHtml = {
    kPage,
    "<p onclick='x()'>a <a href=' JaVaScRiPt:alert(1)'>b</a> <a href='#n'>n</a><img src='data:image/png;base64,AA'>"
    "<form><input></form><iframe src='x'></iframe><meta http-equiv='refresh' content='0;url=x'><base href='x'></p>",
    "<table><tr><td>c<td>d</table><svg><a xlink:href='javascript:x'><text>t</text></a><script>x</script></svg>",
    "<math><mi>x</mi></math><ruby>漢<rt>kan</rt></ruby><div style='color:red;background:url(javascript:x)'>s</div>",
    "<title> T </title><h2 id='h'>Head</h2><pre>  keep  </pre><noscript><p>n</p></noscript><template>t</template>",
};

// The first text lists its chapters under CONTENTS and then repeats the same headings over the
// real chapters, so a layout has to tell the two apart. It also has a heading-like line after the
// end marker. The second uses bare newlines and near-headings such as "Section 2 x".
const Seeds kPlainText = {
    "The Project Gutenberg eBook of Test\r\n\r\nTitle: Test\r\n       A Subtitle\r\n\r\n"
    "*** START OF THE PROJECT GUTENBERG EBOOK TEST ***\r\n\r\nCONTENTS\r\n\r\nCHAPTER I\r\n\r\nOne  1\r\n\r\n"
    "CHAPTER II\r\n\r\nTwo  2\r\n\r\nTEST\r\n\r\nCHAPTER I\r\n\r\nTHE START\r\n\r\n_Some_ text.\r\n\r\n"
    "CHAPTER II\r\n\r\nMore text.\r\n\r\n*** END OF THE PROJECT GUTENBERG EBOOK TEST ***\r\n\r\nSection 1. Terms\r\n",
    "part one\n\n1. Introduction\n\nSection 2 x\n\nABCDE FGH\n",
};

// Covers the extensions (task lists, tables, strikethrough) and the ways unsafe markup can enter:
// a javascript: link, a data:text/html image and raw HTML.
const Seeds kMarkdown = {
    "# Title\n\nSome *em* and **strong** and `code` and ~~gone~~.\n\n- [ ] task\n- [x] done\n\n1. one\n2. two\n",
    "| a | b |\n|---|:-:|\n| 1 | 2 |\n\n> quote\n\n```cpp\nint x;\n```\n\n[link](javascript:alert(1)) <https://example.org>\n",
    "![img](data:text/html,x) [ok](#anchor \"title\")\n\n<div onclick=x>raw <script>x</script></div>\n\n***\n",
};

// Percent escapes and plus signs need decoding: 4%2F0Ab-x_y becomes 4/0Ab-x_y, and the error
// description becomes bold markup that the reply page must not pass on as is. The last request has
// no version or line end, repeats code, and has the broken escapes %zz and %4.
const Seeds kRedirects = {
    "GET /?code=4%2F0Ab-x_y&state=Zk3Pq9aB1cD2eF3g&scope=a+b HTTP/1.1\r\nHost: 127.0.0.1:49152\r\n\r\n",
    "GET /?error=access_denied&error_description=%3Cb%3Eno%3C%2Fb%3E&state=s HTTP/1.1\r\n\r\n",
    "GET /favicon.ico HTTP/1.1\r\nAccept: */*\r\n\r\n",
    "GET /?code=%zz%4&code=%e2%9c%93+x",
};

// One normal request, then shapes that differ in one respect: null, absent or array args, a
// numeric cmd, and an array at the top. The last has a surrogate pair and a number close to the
// largest double.
const Seeds kBridge = {
    R"({"cmd":"settings.get","args":{"store":"pelio-settings.json","key":"theme"}})",
    R"({"cmd":"x","args":null})",
    R"({"cmd":"x"})",
    R"({"cmd":"x","args":[1,2]})",
    R"({"cmd":1})",
    R"([{"cmd":"x"}])",
    R"({"cmd":"\u00e9\ud83d\ude00","args":{"a":[1.5e308,-0,true,null,"s"]}})",
};

// The array and the cut-off object are not settings objects, yet the settings fuzzer demands an
// object after loading. The last line holds number limits: 18446744073709551615 is 2^64 - 1 and
// -9223372036854775808 is -2^63.
const Seeds kSettings = {
    R"({"theme":"dark","font.size":18,"recent":["a","b"],"nested":{"x":[1,2,{"y":null}]}})",
    R"({})",
    R"([1,2])",
    R"({"unterminated":)",
    R"({"big":1e308,"small":-1e-308,"int":18446744073709551615,"neg":-9223372036854775808})",
};

// In the full backup, highlights and bookmarks find their book by contentHash (ab12), while
// bookFolders and fullTexts use its id, so edits must keep both in step. The others have wrong
// types, ids and keys with path characters, a font size too large for a double, a false marker and
// deep nesting.
const Seeds kBackup = {
    R"({
  "_pelio": true,
  "version": 3,
  "exportedAt": "2025-01-01T00:00:00.000Z",
  "appVersion": "Pelio Reader",
  "books": [
    {"id": "tale_epub_1200", "name": "tale.epub", "title": "A Tale", "contentHash": "ab12", "folder": "Classics",
     "subjects": ["Fiction"], "fileType": "epub", "size": 1200, "addedAt": 1, "lastOpened": 2, "lastPage": 3,
     "totalPages": 40, "wordCount": 900, "needsReopen": false, "cover": "data:image/jpeg;base64,/9j/4AAQ", "readStatus": "reading"}
  ],
  "highlights": [{"id": 1, "bookKey": "ab12", "text": "best of times", "color": "teal", "page": 1, "note": "n", "tags": ["t"]}],
  "bookmarks": [{"id": 2, "bookKey": "ab12", "label": "Two", "page": 2}],
  "hlLabels": {"rose": "Doubt"},
  "allTags": ["t"],
  "readingList": [{"source": "arxiv", "id": "1"}],
  "settings": {"defaultStorage": null, "coverMode": "art", "readingStrip": "on", "theme": "dark", "fontSize": "18",
               "fontFamily": "Lora", "lineHeight": "1.7", "maxWidth": "680", "ttsVoice": null, "hlStyle": "fill"},
  "folders": ["Classics"],
  "bookFolders": {"tale_epub_1200": "Classics"},
  "subjects": ["Fiction"],
  "fullTexts": {"tale_epub_1200": "It was the best of times."}
})",
    R"({"_pelio": true, "books": [{"id": "../x"}, {"id": ""}, {"id": 5}, "x"], "settings": {"fontSize": "1e999", "theme": 3},
        "fullTexts": {"a/b": "t", "ok": 7}, "hlLabels": {"green": "x", "blue": 1}})",
    R"({"_pelio": false})",
    R"([[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]])",
};

// The first byte goes with the kind of markup behind it: 0 for XHTML, 1 for loose HTML, 2 for SVG;
// the last seed puts badly formed markup behind a 0. It is built as a string of length one because
// a literal starting with NUL would convert to an empty string.
const Seeds kContentText = {
    std::string(1, '\0') + kPage,
    std::string(1, '\1') + "<html><body><p>a&nbsp;b<p>c<br>d<script>no</script><style>no</style></body>",
    std::string(1, '\2') + "<svg xmlns='http://www.w3.org/2000/svg'><text>a</text><g><text>b</text></g></svg>",
    std::string(1, '\0') + "<html><body><p>&eacute;t&eacute; <b>not well formed</p></body></html>",
};

Seeds mobi_books() {
  namespace mobi = pelio::mobi::testing;
  mobi::MobiLayout palmdoc;
  // The second record is compressed by hand. The pair 80 18 is a back reference: distance 0x18 >>
  // 3 = 3, length (0x18 & 7) + 3 = 3, so it reaches back before the record's own start. C1 stands
  // for a space and an A, and 01 says that one literal byte, E9, follows.
  palmdoc.text_records = {mobi::palmdoc_literal("<html><body><h1>One</h1><p>It was a bright cold day.</p>"),
                          "\x80\x18 and back\xC1 <br/>\x01\xE9</body></html>"};
  // EXTH 100 is the author, 503 the title, and 201 the cover's index among the image records, here
  // the first.
  palmdoc.exth = {{100, "A. Writer"}, {503, "Seed Title"}, {201, mobi::u32(0)}};
  palmdoc.image_records = {"\xFF\xD8\xFF\xE0 not really a picture"};
  mobi::MobiLayout plain;
  plain.compression = 1;
  plain.encoding = 65001;
  // Bits 0 and 1 say that text records end in extra bytes after the text. The records below add
  // them with explicit lengths, since they start with a NUL that would end a plain literal.
  plain.extra_flags = 3;
  plain.text_records = {"Plain text \xC3\xA9t\xC3\xA9" + std::string("\0\x01", 2), "more text" + std::string("\0\x81\x02", 3)};
  mobi::MobiLayout kf8 = plain;
  kf8.version = 8;
  // The last file is a valid record table whose record 0 is 16 zero bytes, with no MOBI header.
  return {mobi::mobi_file(palmdoc), mobi::mobi_file(plain), mobi::mobi_file(kf8),
          mobi::palm_database({std::string(16, '\0'), "text"})};
}

std::string small_jpeg() {
  pelio::library::RgbPixels picture{12, 16, std::vector<uint8_t>(12 * 16 * 3, 90)};
  return pelio::library::encode_jpeg(picture, 80);
}

std::string small_png() {
  const std::vector<uint8_t> pixels(8 * 6 * 3, 200);
  return pelio::pdf::encode_rgb_png(pixels.data(), 8, 6, 8 * 3);
}

std::string small_webp() {
  const std::vector<uint8_t> pixels(8 * 8 * 3, 120);
  uint8_t* out = nullptr;
  const size_t size = WebPEncodeRGB(pixels.data(), 8, 8, 8 * 3, 75, &out);
  // The encoder allocated the buffer, so the bytes are copied out before WebPFree releases it.
  std::string bytes(reinterpret_cast<const char*>(out), size);
  WebPFree(out);
  return bytes;
}

// A 2 x 1 GIF with a two-colour table.
const std::string kGif("GIF89a\x02\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\xFF,\x00\x00\x00\x00\x02\x00\x01\x00"
                       "\x00\x02\x02\x44\x01\x00;", 35);

Seeds fb2_books() {
  // Opens the root element of all three books; the l prefix must stay declared, as the cover and
  // note links use it.
  const std::string head = "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" xmlns:l=\"http://www.w3.org/1999/xlink\">";
  // The Cyrillic bytes in the first and third books are not valid UTF-8, so they read correctly
  // only through the declared encoding. The links #c.jpg and #n1 must match the ids of the binary
  // and the note. The second book has a byte order mark and its own entity.
  return {
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + head +
          "<description><title-info><author><first-name>\xCB\xE5\xE2</first-name><last-name>T</last-name></author>"
          "<book-title>\xC2\xEE\xE9\xED\xE0</book-title><coverpage><image l:href=\"#c.jpg\"/></coverpage></title-info>"
          "</description><body><title><p>Book</p></title><section><title><p>One</p></title><epigraph><p>e</p>"
          "<text-author>x</text-author></epigraph><p>Prose <emphasis>w</emphasis> <a l:href=\"#n1\">1</a></p>"
          "<subtitle>*</subtitle><poem><stanza><v>l1</v><v>l2</v></stanza></poem><table><tr><th>a</th><td>b</td></tr>"
          "</table><section><p>deep</p></section></section></body><body name=\"notes\"><section id=\"n1\"><p>note</p>"
          "</section></body><binary id=\"c.jpg\" content-type=\"image/jpeg\">" +
          pelio::text::base64_encode(small_jpeg()) + "</binary></FictionBook>",
      "\xEF\xBB\xBF<?xml version=\"1.0\"?><!DOCTYPE FictionBook [<!ENTITY e \"E\">]>" + head +
          "<body><p>a &amp; &e; &#233; &#x263A;</p></body></FictionBook>",
      "<?xml version=\"1.0\" encoding=\"koi8-r\"?>" + head + "<body><p>\xF0\xD2\xC9</p></body></FictionBook>",
  };
}

Seeds comic_archives() {
  namespace comic = pelio::comic::testing;
  // Listed out of order: page10 sorts before page2 by plain text but after it by number. A macOS
  // side file and a name climbing out of the folder are mixed in, and the same entries go into all
  // three containers.
  const comic::Entries pages = {{"b/page10.jpg", small_jpeg()}, {"b/page2.png", small_png()},
                                {"__MACOSX/._page1.jpg", "x"}, {"../up.gif", kGif}, {"c.webp", small_webp()}};
  return {comic::zip_of(pages), comic::seven_zip_of(pages), comic::rar_of(pages)};
}

Seeds comic_images() {
  // The BMP is 26 bytes, a 14-byte file header and a 12-byte core header for 4 x 3 pixels, with no
  // pixel data. The AVIF is one 28-byte ftyp box (0x1C); its literal is split because the f of
  // ftyp would otherwise be read as part of the hex escape.
  return {small_jpeg(), small_png(), small_webp(), kGif, pelio::comic::testing::png_header(30000, 2),
          std::string("BM\0\0\0\0\0\0\0\0\x1A\0\0\0\x0C\0\0\0\x04\0\x03\0\x01\0\x18\0", 26),
          std::string("\0\0\0\x1C" "ftypavif\0\0\0\0avifmif1miaf", 28)};
}

Seeds pdf_files() {
  namespace pdf = pelio::pdf::testing;
  pdf::PdfRecipe outlined = pdf::numbered_pages(2);
  outlined.title = "Seed \xC3\xA9";
  outlined.outline = {{"One", 0, {{"Two", 1, {}}}}};
  pdf::PdfRecipe compressed = pdf::numbered_pages(1);
  compressed.compress = true;
  pdf::PdfRecipe locked = pdf::numbered_pages(1);
  // The PDF fuzzer passes no password, so this file exercises the password checks.
  locked.user_password = "pw";
  // The objects refer to each other by number, counted from 1 in list order (2 0 R is the second),
  // so their order matters.
  return {pdf::make_pdf(outlined), pdf::make_pdf(compressed), pdf::make_pdf(locked),
          pdf::raw_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Rotate 90 /Contents 4 0 R "
                        "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
                        pdf::stream_object("BT /F1 12 Tf 10 100 Td (Hand made) Tj ET")})};
}

// Writes seed-0, seed-1 and so on, replacing files of the same name but leaving any others. Binary
// mode and string output keep NULs and line ends exactly as built.
void write(const std::filesystem::path& folder, const Seeds& seeds) {
  std::filesystem::create_directories(folder);
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream(folder / ("seed-" + std::to_string(i)), std::ios::binary) << seeds[i];
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_fuzz_seeds <folder>\n";
    return 2;
  }
  const std::filesystem::path root = argv[1];
  // Each key becomes a sub-folder name. All seeds are built before the first write, so a builder
  // that throws leaves no partial corpus.
  const std::map<std::string, Seeds> corpora = {
      {"epub_package", {kPackage, kNav, kNcx, kContainer}},
      {"epub_book", epub_books()},
      {"content_text", kContentText},
      {"docx", docx_files()},
      {"markdown", kMarkdown},
      {"plain_text", kPlainText},
      {"html_sanitizer", kHtml},
      {"zip_archive", zip_files()},
      {"settings_file", kSettings},
      {"bridge_request", kBridge},
      {"backup_file", kBackup},
      {"bundle", bundle_files()},
      {"loopback_request", kRedirects},
      {"mobi", mobi_books()},
      {"fb2", fb2_books()},
      {"comic_archive", comic_archives()},
      {"comic_image", comic_images()},
      {"pdf", pdf_files()},
  };
  for (const auto& [target, seeds] : corpora) write(root / target, seeds);
  return 0;
}
