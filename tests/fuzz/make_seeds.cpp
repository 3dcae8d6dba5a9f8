// Writes each fuzz target's seed corpus: small, valid examples of what the
// target reads, so the fuzzer starts from inputs that reach deep code.
// Usage: make_fuzz_seeds <folder>  (one sub-folder per target)
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "../core/epub/epub_fixture.hpp"
#include "../core/text/docx_fixture.hpp"
#include "archive/zip_writer.hpp"

namespace {

using Seeds = std::vector<std::string>;
namespace epub = pelio::epub::testing;
namespace docx = pelio::text::testing;

const std::string kPage = epub::xhtml_page(
    "<h1 id='c1'>Chapter One</h1><p>It was a <em>bright</em> cold day&#160;in April.</p>"
    "<ul><li>one</li><li>two</li></ul><br/><script>var x = 1;</script><img src='../images/a.png' alt='A'/>");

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

const std::string kNav = R"(<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><body>
<nav epub:type="toc"><ol><li><a href="text/c%201.xhtml#c1">One</a><ol><li><a href="text/c2.xhtml">Two</a></li></ol></li>
<li><span>Heading only</span></li></ol></nav></body></html>)";

const std::string kNcx = R"(<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/"><navMap>
<navPoint id="p1"><navLabel><text>One</text></navLabel><content src="text/c1.xhtml"/>
<navPoint id="p2"><navLabel><text>Two</text></navLabel><content src="text/c2.xhtml#x"/></navPoint></navPoint></navMap></ncx>)";

const std::string kContainer = R"(<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>)";

Seeds epub_books() {
  epub::FixtureBook plain;
  plain.sections = {{"text/ch1.xhtml", "ch1", kPage}, {"text/ch2.xhtml", "ch2", epub::xhtml_page("<p>Two</p>")}};
  plain.toc = {{"text/ch1.xhtml", "One", {{"text/ch2.xhtml", "Two", {}}}}};
  epub::FixtureBook ncx = plain;
  ncx.navigation = epub::FixtureNavigation::Ncx;
  ncx.package_folder = "";
  epub::FixtureBook svg;
  svg.sections = {{"p.svg", "p", "<svg xmlns='http://www.w3.org/2000/svg'><text>Page</text></svg>", "image/svg+xml"}};
  return {epub::make_epub(plain), epub::make_epub(ncx), epub::make_epub(svg)};
}

Seeds docx_files() {
  docx::DocxFixture simple;
  simple.styles = docx::heading_styles();
  simple.numbering = docx::list_numbering();
  simple.body = docx::styled_paragraph("Title", "Book") + docx::styled_paragraph("Heading1", "One") +
                docx::paragraph(docx::run("bold", "<w:b/>") + docx::run(" and plain")) +
                docx::list_paragraph(1, 0, "bullet") + docx::list_paragraph(2, 1, "number") +
                "<w:tbl><w:tr><w:tc>" + docx::text_paragraph("cell") + "</w:tc></w:tr></w:tbl>";
  docx::DocxFixture linked;
  linked.relationships = {
      {"rIdLink", R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.org/" TargetMode="External")"},
      {"rIdImg", R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/pic.png")"}};
  linked.media = {{"media/pic.png", "\x89PNG\r\n\x1a\n"}};
  linked.body = docx::paragraph(R"(<w:hyperlink r:id="rIdLink">)" + docx::run("site") + "</w:hyperlink>") +
                docx::paragraph(R"(<w:r><w:drawing><a:blip r:embed="rIdImg"/></w:drawing></w:r>)");
  return {simple.build(), linked.build()};
}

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

const Seeds kHtml = {
    kPage,
    "<p onclick='x()'>a <a href=' JaVaScRiPt:alert(1)'>b</a> <a href='#n'>n</a><img src='data:image/png;base64,AA'>"
    "<form><input></form><iframe src='x'></iframe><meta http-equiv='refresh' content='0;url=x'><base href='x'></p>",
    "<table><tr><td>c<td>d</table><svg><a xlink:href='javascript:x'><text>t</text></a><script>x</script></svg>",
    "<math><mi>x</mi></math><ruby>漢<rt>kan</rt></ruby><div style='color:red;background:url(javascript:x)'>s</div>",
    "<title> T </title><h2 id='h'>Head</h2><pre>  keep  </pre><noscript><p>n</p></noscript><template>t</template>",
};

const Seeds kMarkdown = {
    "# Title\n\nSome *em* and **strong** and `code` and ~~gone~~.\n\n- [ ] task\n- [x] done\n\n1. one\n2. two\n",
    "| a | b |\n|---|:-:|\n| 1 | 2 |\n\n> quote\n\n```cpp\nint x;\n```\n\n[link](javascript:alert(1)) <https://example.org>\n",
    "![img](data:text/html,x) [ok](#anchor \"title\")\n\n<div onclick=x>raw <script>x</script></div>\n\n***\n",
};

const Seeds kRedirects = {
    "GET /?code=4%2F0Ab-x_y&state=Zk3Pq9aB1cD2eF3g&scope=a+b HTTP/1.1\r\nHost: 127.0.0.1:49152\r\n\r\n",
    "GET /?error=access_denied&error_description=%3Cb%3Eno%3C%2Fb%3E&state=s HTTP/1.1\r\n\r\n",
    "GET /favicon.ico HTTP/1.1\r\nAccept: */*\r\n\r\n",
    "GET /?code=%zz%4&code=%e2%9c%93+x",
};

const Seeds kBridge = {
    R"({"cmd":"settings.get","args":{"store":"pelio-settings.json","key":"theme"}})",
    R"({"cmd":"x","args":null})",
    R"({"cmd":"x"})",
    R"({"cmd":"x","args":[1,2]})",
    R"({"cmd":1})",
    R"([{"cmd":"x"}])",
    R"({"cmd":"\u00e9\ud83d\ude00","args":{"a":[1.5e308,-0,true,null,"s"]}})",
};

const Seeds kSettings = {
    R"({"theme":"dark","font.size":18,"recent":["a","b"],"nested":{"x":[1,2,{"y":null}]}})",
    R"({})",
    R"([1,2])",
    R"({"unterminated":)",
    R"({"big":1e308,"small":-1e-308,"int":18446744073709551615,"neg":-9223372036854775808})",
};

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

const Seeds kContentText = {
    std::string(1, '\0') + kPage,
    std::string(1, '\1') + "<html><body><p>a&nbsp;b<p>c<br>d<script>no</script><style>no</style></body>",
    std::string(1, '\2') + "<svg xmlns='http://www.w3.org/2000/svg'><text>a</text><g><text>b</text></g></svg>",
    std::string(1, '\0') + "<html><body><p>&eacute;t&eacute; <b>not well formed</p></body></html>",
};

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
  const std::map<std::string, Seeds> corpora = {
      {"epub_package", {kPackage, kNav, kNcx, kContainer}},
      {"epub_book", epub_books()},
      {"content_text", kContentText},
      {"docx", docx_files()},
      {"markdown", kMarkdown},
      {"html_sanitizer", kHtml},
      {"zip_archive", zip_files()},
      {"settings_file", kSettings},
      {"bridge_request", kBridge},
      {"backup_file", kBackup},
      {"loopback_request", kRedirects},
  };
  for (const auto& [target, seeds] : corpora) write(root / target, seeds);
  return 0;
}
