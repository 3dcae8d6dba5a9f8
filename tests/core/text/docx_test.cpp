// Word documents: signature checks, raw text, HTML, pages and chapters,
// damaged and hostile packages.
#include <gtest/gtest.h>

#include "archive/zip_writer.hpp"
#include "docx_fixture.hpp"
#include "text/docx_converter.hpp"
#include "text/docx_document.hpp"
#include "text/docx_package.hpp"
#include "util/utf.hpp"

namespace pelio::text {
namespace {

using namespace testing;

// The blob lives in memory and takes over the bytes by move, so a test can pass the result of
// build() or finish() straight in without touching the disk.
shell::BlobPtr blob_of(std::string bytes) { return shell::make_memory_blob(std::move(bytes)); }

// Runs the package reader and the converter alone, so the text and HTML compared here are the
// converter's own output. Tests of problems, pages and chapters go through open_docx instead.
DocxContent convert(const DocxFixture& fixture) { return convert_docx(DocxPackage(blob_of(fixture.build()))); }

// Page spans count UTF-16 code units, while the HTML is UTF-8, so the string is widened, cut and
// narrowed again. An "é" is two bytes but one unit, and an emoji is four bytes but two units. The
// end is exclusive, which makes end - start the length that substr expects.
std::string slice16(const std::string& utf8, const TextSpan& span) {
  return util::utf16_to_utf8(util::utf8_to_utf16(utf8).substr(span.start, span.end - span.start));
}

TEST(DocxSignature, LegacyLockedAndForeignFilesGetTheirMessages) {
  // The eight signature bytes and "rest" make the 12 given as the length. The hex escape \xE1 ends
  // before "rest" because r is not a hex digit.
  const auto legacy = open_docx(blob_of(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest", 12)));
  EXPECT_EQ(legacy.problem, DocxDocument::Problem::LegacyDoc);
  EXPECT_EQ(legacy.message, "Legacy .doc files are not supported. Please save the document as .docx and try again.");
  // A password-protected document: a compound file whose directory names the encrypted package.
  std::string encrypted("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  // Eight signature bytes and 504 zeros fill the 512-byte header of a compound file, so the name
  // starts at offset 512. It is stored as UTF-16LE, 16 characters in 32 bytes, and needs the
  // explicit length because every second byte is NUL.
  encrypted += std::string(504, '\0') + std::string("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
  const auto locked = open_docx(blob_of(encrypted));
  EXPECT_EQ(locked.problem, DocxDocument::Problem::PasswordProtected);
  EXPECT_EQ(locked.message, "This document is password-protected");
  // Another format, an empty blob, and a ZIP that begins with the end-of-directory record (05 06)
  // instead of a local file header (03 04). All three come back as a problem with a message, not
  // as an exception, unlike the damaged packages further down.
  for (const std::string bytes : {"%PDF-1.7\n", "", "PK\x05\x06"}) {
    const auto other = open_docx(blob_of(bytes));
    EXPECT_EQ(other.problem, DocxDocument::Problem::NotDocx) << bytes;
    EXPECT_EQ(other.message, "Not a valid .docx file.");
  }
}

TEST(DocxText, EachParagraphIsFollowedByTwoLineBreaksWithTabsKept) {
  DocxFixture doc;
  doc.body = paragraph("<w:r><w:t>Name</w:t><w:tab/><w:t>Value</w:t></w:r>") +
             paragraph("<w:r><w:t>line one</w:t><w:br/><w:t>line two</w:t><w:br w:type=\"page\"/></w:r>") +
             paragraph("") + paragraph(run("kept ") + "<w:del><w:r><w:delText>gone</w:delText></w:r></w:del>" +
                                       "<w:ins>" + run("added") + "</w:ins>") +
             R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)" +
             paragraph(run(" spaced  "));
  // The four line breaks after "line two" are two from its own paragraph and two from the empty
  // one; the page break adds nothing. Deleted text is left out and inserted text is kept. A table
  // cell counts as a paragraph like the others, and the blanks around "spaced" survive.
  EXPECT_EQ(convert(doc).text, "Name\tValue\n\nline one\nline two\n\n\n\nkept added\n\ncell\n\n spaced  \n\n");
}

TEST(DocxHtml, HeadingsFromParagraphStylesAndRunFormatting) {
  DocxFixture doc;
  // MyChapter sets no level itself and gets h2 through basedOn. Quote has no heading parent but an
  // outline level, which counts from zero, so the value 2 gives h3.
  doc.styles = heading_styles() +
               R"(<w:style w:type="paragraph" w:styleId="MyChapter"><w:name w:val="My Chapter"/><w:basedOn w:val="Heading2"/></w:style>)"
               R"(<w:style w:type="paragraph" w:styleId="Quote"><w:name w:val="Quote"/><w:pPr><w:outlineLvl w:val="2"/></w:pPr></w:style>)";
  doc.body = styled_paragraph("Title", "Book") + styled_paragraph("Heading1", "One") +
             styled_paragraph("MyChapter", "Based") + styled_paragraph("Quote", "Outline") +
             styled_paragraph("Heading6", "Six") +
             paragraph(run("b", "<w:b/>") + run("B", "<w:b/>") + run("i", "<w:i/>") + run("u", "<w:u w:val=\"single\"/>") +
                       run("n", "<w:u w:val=\"none\"/>") + run("s", "<w:strike/>") + run("x", "<w:b w:val=\"0\"/>") +
                       run("S", "<w:rStyle w:val=\"Strong\"/>") + run("2", "<w:vertAlign w:val=\"superscript\"/>") +
                       run("<&>"));
  // Title shares h1 with Heading1. The two bold runs merge into one strong element, while "n" and
  // "x" stay plain because the values none and 0 switch the property off. The Strong character
  // style gives the same element as w:b.
  EXPECT_EQ(convert(doc).html,
            "<h1>Book</h1><h1>One</h1><h2>Based</h2><h3>Outline</h3><h6>Six</h6>"
            "<p><strong>bB</strong><em>i</em><u>u</u>n<s>s</s>x<strong>S</strong><sup>2</sup>&lt;&amp;&gt;</p>");
}

TEST(DocxHtml, NestedBulletedAndNumberedLists) {
  DocxFixture doc;
  doc.numbering = list_numbering();
  doc.body = list_paragraph(1, 0, "a") + list_paragraph(1, 1, "a.1") + list_paragraph(1, 0, "b") +
             list_paragraph(2, 0, "one") + list_paragraph(2, 0, "two") + text_paragraph("after") +
             list_paragraph(2, 1, "deep");
  // A deeper item opens its list inside the li that is still open, so that li closes only after
  // the inner list. Going from numId 1 to 2 ends the ul and starts an ol, and a plain paragraph
  // ends the list altogether. "deep" starts at level 1 with no parent item, so an empty outer li
  // is made to hold its list.
  EXPECT_EQ(convert(doc).html,
            "<ul><li>a<ul><li>a.1</li></ul></li><li>b</li></ul><ol><li>one</li><li>two</li></ol><p>after</p>"
            "<ol><li><ol type=\"a\"><li>deep</li></ol></li></ol>");
}

TEST(DocxHtml, TablesWithHeaderRowsAndMergedCells) {
  DocxFixture doc;
  const auto cell = [](std::string_view text, std::string_view properties = "") {
    return "<w:tc><w:tcPr>" + std::string(properties) + "</w:tcPr>" + text_paragraph(text) + "</w:tc>";
  };
  // Word marks a vertical merge in each row: "restart" opens it and a bare vMerge continues it.
  // HTML wants one cell with a count.
  doc.body = "<w:tbl><w:tr><w:trPr><w:tblHeader/></w:trPr>" + cell("H1") + cell("H2") + "</w:tr>" +
             "<w:tr>" + cell("wide", "<w:gridSpan w:val=\"2\"/>") + "</w:tr>" +
             "<w:tr>" + cell("tall", "<w:vMerge w:val=\"restart\"/>") + cell("r3") + "</w:tr>" +
             "<w:tr>" + cell("", "<w:vMerge/>") + cell("r4") + "</w:tr></w:tbl>";
  // The continuing cell produces no td at all, and "tall" gets rowspan 2 in its place. If an empty
  // td were written there, "r4" would move one column to the right.
  EXPECT_EQ(convert(doc).html,
            "<table><tbody><tr><th><p>H1</p></th><th><p>H2</p></th></tr><tr><td colspan=\"2\"><p>wide</p></td></tr>"
            "<tr><td rowspan=\"2\"><p>tall</p></td><td><p>r3</p></td></tr><tr><td><p>r4</p></td></tr></tbody></table>");
}

TEST(DocxHtml, LinksThroughRelationshipsAndInlineImages) {
  DocxFixture doc;
  // The &amp; in the link target is XML escaping. It is read as a plain & and escaped again when
  // the href is written, so the expected HTML shows it once, not as &amp;amp;. Image targets are
  // relative to word/.
  doc.relationships = {
      {"rIdLink", R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.org/a?b=1&amp;c=2" TargetMode="External")"},
      {"rIdImg", R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/pic.png")"},
      {"rIdEmf", R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/pic.emf")"}};
  doc.media = {{"media/pic.png", "PNG!"}, {"media/pic.emf", "EMF"}};
  const std::string drawing = R"(<w:r><w:drawing><wp:inline><wp:docPr id="1" name="p" descr="A &quot;map&quot;"/>)"
                              R"(<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed="rIdImg"/>)"
                              R"(</pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)";
  const std::string emf = R"(<w:r><w:drawing><a:blip r:embed="rIdEmf"/></w:drawing></w:r>)";
  doc.body = paragraph(R"(<w:hyperlink r:id="rIdLink">)" + run("site", "<w:u/>") + "</w:hyperlink>" +
                       R"(<w:hyperlink w:anchor="sec2">)" + run("below") + "</w:hyperlink>") +
             paragraph(drawing + emf);
  // The image src is the path of the part inside the package, and the alt text comes from descr.
  // The EMF picture leaves no img element. A w:anchor link becomes a fragment link without needing
  // a relationship.
  EXPECT_EQ(convert(doc).html,
            "<p><a href=\"https://example.org/a?b=1&amp;c=2\"><u>site</u></a><a href=\"#sec2\">below</a></p>"
            "<p><img src=\"word/media/pic.png\" alt=\"A &quot;map&quot;\"></p>");
}

TEST(DocxDocument, SeventeenBlocksMakePagesOfEightEightAndOne) {
  DocxFixture doc;
  // The accented letter and the emoji make byte, character and UTF-16 offsets drift apart with
  // every paragraph, so a span counted in the wrong unit would miss the exact text expected on the
  // last page.
  for (int i = 1; i <= 17; ++i) doc.body += text_paragraph("p\xC3\xA9\xF0\x9F\x98\x80 " + std::to_string(i));
  const DocxDocument document = open_docx(blob_of(doc.build()));
  ASSERT_EQ(document.problem, DocxDocument::Problem::None);
  ASSERT_TRUE(document.html);
  // This has to be an assertion that stops the test, since pages[2] is read below.
  ASSERT_EQ(document.pages.size(), 3u);
  const auto count_blocks = [](const std::string& html) {
    size_t n = 0;
    for (size_t at = html.find("<p>"); at != std::string::npos; at = html.find("<p>", at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count_blocks(slice16(*document.html, document.pages[0])), 8u);
  EXPECT_EQ(count_blocks(slice16(*document.html, document.pages[1])), 8u);
  EXPECT_EQ(slice16(*document.html, document.pages[2]), "<p>p\xC3\xA9\xF0\x9F\x98\x80 17</p>");
  EXPECT_TRUE(slice16(*document.html, document.pages[0]).starts_with("<p>p\xC3\xA9\xF0\x9F\x98\x80 1</p>"));
}

TEST(DocxDocument, HeadingChaptersShareTheRawTextEvenly) {
  DocxFixture doc;
  doc.styles = heading_styles();
  // The first title must lose its outer blanks and the 90 x's must be cut to 80. Heading4 is too
  // deep to start a chapter, so two chapters remain out of three headings.
  doc.body = styled_paragraph("Heading1", "  First part  ") + text_paragraph("aaaa") +
             styled_paragraph("Heading4", "not a chapter") + styled_paragraph("Heading2", std::string(90, 'x'));
  const DocxDocument document = open_docx(blob_of(doc.build()));
  ASSERT_EQ(document.chapters.size(), 2u);
  EXPECT_EQ(document.chapters[0].title, "First part");
  EXPECT_EQ(document.chapters[1].title, std::string(80, 'x'));
  const size_t length = util::utf16_length(document.text);
  // Chapters get equal shares of the text, whatever the place of their headings. With a length of
  // 129 each share is 64: the second chapter runs from 64 to 128, and the unit left over by the
  // division belongs to neither.
  EXPECT_EQ(document.chapters[1].pos, length / 2);
  EXPECT_EQ(document.chapters[1].end, length / 2 * 2);
}

TEST(DocxDocument, WithoutHeadingsChaptersAreWordSections) {
  DocxFixture doc;
  doc.styles = heading_styles();
  // A single heading is not enough for heading chapters. The document falls back to sections,
  // whose text joins the paragraphs with one space in place of line breaks.
  doc.body = styled_paragraph("Heading1", "Only heading") + text_paragraph("some words here");
  const DocxDocument document = open_docx(blob_of(doc.build()));
  ASSERT_EQ(document.chapters.size(), 1u);
  EXPECT_EQ(document.chapters[0].title, "Section 1");
  EXPECT_EQ(document.chapters[0].text, "Only heading some words here");
}

TEST(DocxDocument, OnlyADocumentWithNeitherTextNorPicturesIsEmpty) {
  const auto with_picture = [](const std::string& body) {
    DocxFixture doc;
    doc.relationships = {
        {"rIdImg", R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/pic.png")"}};
    doc.media = {{"media/pic.png", "PNG!"}};
    doc.body = paragraph(R"(<w:r><w:drawing><a:blip r:embed="rIdImg"/></w:drawing></w:r>)") + body;
    return doc;
  };
  DocxFixture blank;
  // Three spaces and an empty paragraph still give line breaks in the raw text, so emptiness
  // cannot be judged by its length alone.
  blank.body = text_paragraph("   ") + paragraph("");
  DocxFixture hello;
  hello.body = text_paragraph("Hello");
  const struct {
    const char* name;
    DocxFixture doc;
    bool empty;
  } cases[] = {
      {"blank", blank, true},
      {"one short line", hello, false},
      {"a picture alone", with_picture(""), false},
      {"a picture and its caption", with_picture(text_paragraph("Figure 1")), false},
  };
  for (const auto& c : cases) {
    const DocxDocument document = open_docx(blob_of(c.doc.build()));
    // Comparing two booleans lets one loop check both directions: blank must be reported as empty,
    // and the others must not be.
    EXPECT_EQ(document.problem == DocxDocument::Problem::Empty, c.empty) << c.name;
    if (c.empty) EXPECT_EQ(document.message, "DOCX appears empty or unreadable");
    if (!c.empty) EXPECT_FALSE(document.pages.empty()) << c.name;
  }
}

TEST(DocxDocument, HostileLinkTargetsAndMarkupAreSanitised) {
  DocxFixture doc;
  // The raw string needs the delimiter x because the target contains a closing parenthesis
  // followed by a quote, which would end a plain R"( literal early.
  doc.relationships = {{"rIdJs", R"x(Type="x/hyperlink" Target="javascript:alert(1)" TargetMode="External")x"}};
  doc.body = paragraph(R"(<w:hyperlink r:id="rIdJs">)" + run("click <script>alert(1)</script>") + "</w:hyperlink>");
  const DocxDocument document = open_docx(blob_of(doc.build()));
  ASSERT_TRUE(document.html);
  // Only the href goes. The a element and its text remain, with the script tag as escaped text.
  EXPECT_EQ(*document.html, "<p><a>click &lt;script&gt;alert(1)&lt;/script&gt;</a></p>");
}

TEST(DocxDocument, DamagedPackagesFailWithAReason) {
  DocxFixture good;
  good.body = text_paragraph("A perfectly ordinary paragraph of text.");
  const std::string bytes = good.build();

  DocxFixture bad_xml = good;
  bad_xml.body = "<w:p><w:r><w:t>unclosed</w:r></w:p>";
  archive::ZipWriter no_document;
  no_document.add("word/other.xml", "<x/>");

  struct Case {
    std::string name;
    std::string bytes;
    std::string reason;
  };
  // Half a package has lost the central directory, which a ZIP keeps at its end. The garbage case
  // carries the right first four bytes, so it gets past the signature and fails as an archive.
  // Each reason is only a part of the message.
  const std::vector<Case> cases = {
      {"truncated", bytes.substr(0, bytes.size() / 2), "ZIP"},
      {"garbage after signature", "PK\x03\x04" + std::string(200, 'z'), "ZIP"},
      {"malformed XML", bad_xml.build(), "word/document.xml is not well-formed XML"},
      {"no document part", no_document.finish(), "no main document part"},
  };
  for (const Case& c : cases) {
    try {
      open_docx(blob_of(c.bytes));
      // ADD_FAILURE records the failure and carries on, so the remaining cases still run.
      ADD_FAILURE() << c.name << ": opened";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

TEST(DocxDocument, AnInflationBombIsRefusedWithoutInflatingIt) {
  archive::ZipWriter zip;
  // 16 MiB of blanks shrink to roughly 16 KB, so the package itself is small and only the declared
  // or inflated size gives it away.
  zip.add("word/document.xml", std::string(16u << 20, ' '));  // compresses about 1000:1
  EXPECT_ANY_THROW(open_docx(blob_of(zip.finish())));
}

}  // namespace
}  // namespace pelio::text
