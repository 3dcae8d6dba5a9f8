// Word documents: content outside plain paragraphs (text boxes, content
// controls, notes, numbering from styles, bookmarks, equations) and the
// cost of pictures placed many times.
#include <gtest/gtest.h>

#include "docx_fixture.hpp"
#include "text/docx_converter.hpp"
#include "text/docx_document.hpp"
#include "text/docx_package.hpp"
#include "text/docx_pictures.hpp"
#include "util/work_deadline.hpp"

namespace pelio::text {
namespace {

using namespace testing;

shell::BlobPtr blob_of(std::string bytes) { return shell::make_memory_blob(std::move(bytes)); }

// Converts directly, without open_docx, so ids and links appear here without the "doc-" prefix
// that open_docx gives them. A test can lower max_output to reach the size cap with a small
// document.
DocxContent convert(const DocxFixture& fixture, size_t max_output = kMaxDocxOutputBytes) {
  return convert_docx(DocxPackage(blob_of(fixture.build())), max_output);
}

// The search moves on by one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t count(std::string_view haystack, std::string_view needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// Both the modern shape and the VML one wrap their content in this same element, so one helper
// serves both.
std::string text_box(std::string_view text) {
  return "<w:txbxContent>" + text_paragraph(text) + "</w:txbxContent>";
}

TEST(DocxTextBoxes, FollowTheParagraphThatAnchorsThemOnceEach) {
  DocxFixture doc;
  // Modern shape markup with its VML fallback holding the same box: read once.
  const std::string shape =
      "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><a:graphic><a:graphicData>"
      "<wps:wsp><wps:txbx>" + text_box("Boxed text") + "</wps:txbx></wps:wsp></a:graphicData></a:graphic>"
      "</wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape><v:textbox>" + text_box("Boxed text") +
      "</v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
  // This box exists only as VML, with no modern twin, so skipping VML altogether would lose it.
  const std::string vml = "<w:r><w:pict><v:shape><v:textbox>" + text_box("Old box") + "</v:textbox></v:shape></w:pict></w:r>";
  doc.body = paragraph(run("Anchor") + shape) + paragraph(vml) + text_paragraph("After");
  const DocxContent content = convert(doc);
  // The paragraph that holds only the old box has no text of its own. It still adds an empty line
  // pair to the text, hence four newlines before "Old box", but no empty p element to the HTML.
  EXPECT_EQ(content.text, "Anchor\n\nBoxed text\n\n\n\nOld box\n\nAfter\n\n");
  EXPECT_EQ(content.html, "<p>Anchor</p><p>Boxed text</p><p>Old box</p><p>After</p>");
}

TEST(DocxTextBoxes, ADocumentWrittenOnlyInTextBoxesOpens) {
  DocxFixture doc;
  doc.body = paragraph("<w:r><w:pict><v:shape><v:textbox>" + text_box("Everything lives in this box.") +
                       "</v:textbox></v:shape></w:pict></w:r>");
  // Uses open_docx rather than convert, because the point is the verdict: a body with no text
  // outside boxes must not be reported as a problem.
  const DocxDocument document = open_docx(blob_of(doc.build()));
  ASSERT_EQ(document.problem, DocxDocument::Problem::None);
  EXPECT_EQ(*document.html, "<p>Everything lives in this box.</p>");
}

TEST(DocxContentControls, RowsAndCellsInsideThemAreKept) {
  DocxFixture doc;
  const auto cell = [](std::string_view text) { return "<w:tc>" + text_paragraph(text) + "</w:tc>"; };
  // A content control wraps a whole row, then a single cell, then a paragraph after the table, and
  // a customXml element wraps the second row. A reader that looks only at direct children of the
  // table or row would drop them.
  doc.body = "<w:tbl><w:sdt><w:sdtContent><w:tr>" + cell("r1c1") + "<w:sdt><w:sdtContent>" + cell("r1c2") +
             "</w:sdtContent></w:sdt></w:tr></w:sdtContent></w:sdt><w:customXml><w:tr>" + cell("r2c1") +
             cell("r2c2") + "</w:tr></w:customXml></w:tbl><w:sdt><w:sdtContent>" + text_paragraph("block") +
             "</w:sdtContent></w:sdt>";
  EXPECT_EQ(convert(doc).html,
            "<table><tbody><tr><td><p>r1c1</p></td><td><p>r1c2</p></td></tr><tr><td><p>r2c1</p></td>"
            "<td><p>r2c2</p></td></tr></tbody></table><p>block</p>");
}

TEST(DocxNotes, ReferencesLinkToNotesListedAfterTheBody) {
  DocxFixture doc;
  // Of these three notes only id 1 is a real, referenced one. The separator and the unreferenced
  // note must both stay out of the output.
  doc.footnotes = "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                  "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>" + run(" A note.") + "</w:p></w:footnote>"
                  "<w:footnote w:id=\"2\">" + text_paragraph("Never referenced.") + "</w:footnote>";
  doc.endnotes = "<w:endnote w:id=\"1\">" + text_paragraph("End note.") + "</w:endnote>";
  // The footnote and the endnote share id 1, so the two kinds must be looked up separately. The
  // footnote is then referenced a second time, and id 99 matches no note and must leave nothing
  // behind.
  doc.body = paragraph(run("Text") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>" + run(" more") +
                       "<w:r><w:endnoteReference w:id=\"1\"/></w:r>") +
             paragraph(run("Again", "<w:b/>") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>" +
                       "<w:r><w:footnoteReference w:id=\"99\"/></w:r>");
  const DocxContent content = convert(doc);
  EXPECT_EQ(content.text, "Text more\n\nAgain\n\n A note.\n\nEnd note.\n\n");
  // Notes are numbered by first reference across both kinds: the footnote gets 1 and the endnote
  // 2, so the endnote list starts at 2. The repeated reference shows 1 again but carries no id,
  // since an id may occur only once and the back link leads to the first reference.
  EXPECT_EQ(content.html,
            "<p>Text<sup class=\"footnote-ref\"><a href=\"#fn-1\" id=\"fnref-1\">1</a></sup> more"
            "<sup class=\"footnote-ref\"><a href=\"#fn-2\" id=\"fnref-2\">2</a></sup></p>"
            "<p><strong>Again</strong><sup class=\"footnote-ref\"><a href=\"#fn-1\">1</a></sup></p>"
            "<hr class=\"footnotes-sep\">"
            "<ol class=\"footnotes\"><li id=\"fn-1\"><p> A note. <a href=\"#fnref-1\" class=\"footnote-back\">\u21A9</a></p></li></ol>"
            "<ol class=\"footnotes\" start=\"2\"><li id=\"fn-2\"><p>End note. <a href=\"#fnref-2\" class=\"footnote-back\">\u21A9</a></p></li></ol>");

  // open_docx prefixes ids and the links to them alike; if only one side were changed or dropped,
  // the jumps between text and notes would break.
  const DocxDocument document = open_docx(blob_of(doc.build()));
  ASSERT_TRUE(document.html);
  for (const char* kept : {"href=\"#doc-fn-1\"", "id=\"doc-fn-1\"", "href=\"#doc-fnref-2\"", "id=\"doc-fnref-2\""})
    EXPECT_NE(document.html->find(kept), std::string::npos) << kept;
}

TEST(DocxLists, NumberingFromStylesContinuationsAndNumberFormats) {
  DocxFixture doc;
  // Adds two numberings to the shared ones. Number 3 uses Roman numerals with letters below them,
  // and number 4 reuses the decimal definition 20 but starts at 5.
  doc.numbering = list_numbering() +
                  R"(<w:abstractNum w:abstractNumId="30"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="upperRoman"/></w:lvl>)"
                  R"(<w:lvl w:ilvl="1"><w:numFmt w:val="lowerLetter"/></w:lvl></w:abstractNum>)"
                  R"(<w:num w:numId="3"><w:abstractNumId w:val="30"/></w:num>)"
                  R"(<w:num w:numId="4"><w:abstractNumId w:val="20"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="5"/></w:lvlOverride></w:num>)";
  // Steps names a numbering but no level, so level 0 applies. MoreSteps has no numbering of its
  // own and must get it through basedOn, and ListContinue has none at all.
  doc.styles = R"(<w:style w:type="paragraph" w:styleId="Steps"><w:name w:val="Steps"/><w:pPr><w:numPr><w:numId w:val="3"/></w:numPr></w:pPr></w:style>)"
               R"(<w:style w:type="paragraph" w:styleId="MoreSteps"><w:name w:val="More Steps"/><w:basedOn w:val="Steps"/></w:style>)"
               R"(<w:style w:type="paragraph" w:styleId="ListContinue"><w:name w:val="List Continue"/></w:style>)";
  // "sub" gives only a level and takes its numbering from the style, while "own" uses numId 0 to
  // switch the style's numbering off. "five" and "one" share definition 20 through different
  // numbers, so the start at 5 must not leak into the second.
  doc.body = styled_paragraph("Steps", "First") + styled_paragraph("ListContinue", "still first") +
             paragraph(run("sub"), R"(<w:pStyle w:val="Steps"/><w:numPr><w:ilvl w:val="1"/></w:numPr>)") +
             styled_paragraph("MoreSteps", "Second") + text_paragraph("Break") + styled_paragraph("Steps", "Third") +
             paragraph(run("indented"), R"(<w:ind w:left="720"/>)") +
             paragraph(run("own"), R"(<w:pStyle w:val="Steps"/><w:numPr><w:ilvl w:val="0"/><w:numId w:val="0"/></w:numPr>)") +
             list_paragraph(4, 0, "five") + list_paragraph(2, 0, "one");
  EXPECT_EQ(convert(doc).html,
            "<ol type=\"I\"><li>First<p>still first</p><ol type=\"a\"><li>sub</li></ol></li><li>Second</li></ol>"
            "<p>Break</p><ol type=\"I\" start=\"3\"><li>Third<p>indented</p></li></ol><p>own</p>"
            "<ol start=\"5\"><li>five</li></ol><ol><li>one</li></ol>");
}

TEST(DocxLinks, InternalLinksReachTheirBookmarks) {
  DocxFixture doc;
  // Both links come before their bookmarks, so a link has to be written before its target has been
  // read.
  doc.body = paragraph(R"(<w:hyperlink w:anchor="_Toc12">)" + run("Go to the target") + "</w:hyperlink>" +
                       R"(<w:hyperlink w:anchor="between">)" + run(" and below") + "</w:hyperlink>") +
             paragraph(R"(<w:bookmarkStart w:id="0" w:name="_Toc12"/>)" + run("Target heading") +
                       R"(<w:bookmarkEnd w:id="0"/>)") +
             // Between blocks and in an empty paragraph: the anchor joins the next paragraph shown.
             R"(<w:bookmarkStart w:id="1" w:name="between"/>)" + paragraph(R"(<w:bookmarkStart w:id="2" w:name="empty"/>)") +
             text_paragraph("Later");
  const DocxDocument document = open_docx(blob_of(doc.build()));
  ASSERT_TRUE(document.html);
  // Each anchor is an empty a element at the start of its paragraph. The empty paragraph itself is
  // not shown, and the two waiting anchors keep their document order in front of "Later".
  EXPECT_EQ(*document.html,
            "<p><a href=\"#doc-_Toc12\">Go to the target</a><a href=\"#doc-between\"> and below</a></p>"
            "<p><a id=\"doc-_Toc12\"></a>Target heading</p>"
            "<p><a id=\"doc-between\"></a><a id=\"doc-empty\"></a>Later</p>");
}

TEST(DocxEquations, KeepEverySymbolAsLinearText) {
  DocxFixture doc;
  // The text goes in unescaped, unlike with run(), so it must hold no ampersand or angle bracket.
  const auto r = [](std::string_view t) { return "<m:r><m:t>" + std::string(t) + "</m:t></m:r>"; };
  doc.body =
      paragraph(run("Energy: ") + "<m:oMath>" + r("E=m") + "<m:sSup><m:e>" + r("c") + "</m:e><m:sup>" + r("2") +
                "</m:sup></m:sSup></m:oMath>" + run(" holds.")) +
      paragraph("<m:oMathPara><m:oMath><m:f><m:num>" + r("a+b") + "</m:num><m:den>" + r("2") + "</m:den></m:f>" +
                "<m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg/><m:e>" + r("x") + "</m:e></m:rad>" +
                "<m:d><m:e>" + r("n") + "</m:e></m:d><m:sSub><m:e>" + r("y") + "</m:e><m:sub>" + r("i,j") +
                "</m:sub></m:sSub></m:oMath></m:oMathPara>");
  const DocxContent content = convert(doc);
  // Parentheses keep the linear form unambiguous: a+b above the bar gets them and the 2 below does
  // not, and the subscript i,j gets them while the exponent 2 does not. The root wraps even a
  // single x, and its hidden, empty degree adds nothing.
  EXPECT_EQ(content.text, "Energy: E=mc^2 holds.\n\n(a+b)/2\u221A(x)(n)y_(i,j)\n\n");
  EXPECT_EQ(content.html,
            "<p>Energy: <span class=\"math\">E=mc^2</span> holds.</p>"
            "<p><span class=\"math\">(a+b)/2\u221A(x)(n)y_(i,j)</span></p>");
}

TEST(DocxEquations, MatrixCellsAndEquationRowsStayApart) {
  const auto r = [](std::string_view t) { return "<m:r><m:t>" + std::string(t) + "</m:t></m:r>"; };
  const auto row = [&](std::string_view a, std::string_view b) {
    return "<m:mr><m:e>" + r(a) + "</m:e><m:e>" + r(b) + "</m:e></m:mr>";
  };
  DocxFixture doc;
  doc.body = paragraph("<m:oMath>" + r("A=") + "<m:d><m:e><m:m><m:mPr/>" + row("1", "0") + row("0", "x+1") +
                       "</m:m></m:e></m:d></m:oMath>") +
             paragraph("<m:oMath><m:eqArr><m:e>" + r("x+y=2") + "</m:e><m:e>" + r("x\u2212y=0") +
                       "</m:e></m:eqArr></m:oMath>");
  // Cells are parted by a space and rows by a semicolon; without them the matrix would run
  // together as 100x+1. The outer parentheses come from the delimiter element around the matrix,
  // so the equation array has none.
  EXPECT_EQ(convert(doc).text, "A=(1 0; 0 x+1)\n\nx+y=2; x\u2212y=0\n\n");
}

// What Word shows of its text: drop caps join their paragraph, symbol-font
// characters are Unicode, hidden text stays hidden, outline levels head.
TEST(DocxText, ShownAsWordShowsIt) {
  const std::string drop_cap_properties = "<w:framePr w:dropCap=\"drop\" w:lines=\"3\" w:wrap=\"around\"/>";
  // The code is hexadecimal and comes in two forms, plain as in 62 or shifted to the F000 range as
  // in F061. The cases expect both to be mapped through the font's table. A character in an
  // ordinary font such as Arial is taken as Unicode already, and codes with no mapping or that are
  // not hexadecimal vanish.
  const auto sym = [](std::string_view font, std::string_view code) {
    return "<w:r><w:sym w:font=\"" + std::string(font) + "\" w:char=\"" + std::string(code) + "\"/></w:r>";
  };
  // One document and both of its outputs; the name is printed when a case fails.
  struct Case {
    const char* name;
    std::string body;
    std::string styles;
    std::string html;
    std::string text;
  };
  // Some expectations are easy to misread. A vanish of 0 on the run overrides a hiding character
  // style, and one inside rPrChange describes former formatting and is ignored. A hidden paragraph
  // leaves its line pair in the text but nothing in the HTML. Outline level n becomes heading n+1,
  // so 2 gives h3; level 9 means body text and overrides the style, and level 7 stays a paragraph
  // because HTML headings end at h6.
  const std::vector<Case> cases = {
      {"drop cap joins the next paragraph",
       paragraph(run("O"), drop_cap_properties) + text_paragraph("nce upon a time"), "",
       "<p>Once upon a time</p>", "Once upon a time\n\n"},
      {"drop cap in the margin, bold", paragraph(run("T", "<w:b/>"), "<w:framePr w:dropCap=\"margin\"/>") +
                                           text_paragraph("he end"),
       "", "<p><strong>T</strong>he end</p>", "The end\n\n"},
      {"a frame that is no drop cap stays a paragraph",
       paragraph(run("Boxed"), "<w:framePr w:dropCap=\"none\"/>") + text_paragraph("next"), "",
       "<p>Boxed</p><p>next</p>", "Boxed\n\nnext\n\n"},
      {"drop cap before a table stands alone",
       paragraph(run("A"), drop_cap_properties) + "<w:tbl><w:tr><w:tc>" + text_paragraph("cell") + "</w:tc></w:tr></w:tbl>",
       "", "<p>A</p><table><tbody><tr><td><p>cell</p></td></tr></tbody></table>", "A\n\ncell\n\n"},
      {"drop cap last in the document stands alone", paragraph(run("Z"), drop_cap_properties), "", "<p>Z</p>",
       "Z\n\n"},
      {"Symbol and Wingdings characters",
       paragraph(run("x ") + sym("Symbol", "F0B3") + run(" ") + sym("Symbol", "F061") + sym("Symbol", "62") +
                 run(" ") + sym("Wingdings", "F0FC") + sym("Wingdings", "F0E0") + sym("Arial", "263A") +
                 sym("Wingdings", "F0FF") + sym("Symbol", "zz") + sym("Webdings", "F020")),
       "", "<p>x \u2265 \u03B1\u03B2 \u2714\U0001F86A\u263A</p>", "x \u2265 \u03B1\u03B2 \u2714\U0001F86A\u263A\n\n"},
      {"hidden runs, directly or by character style",
       paragraph(run("Shown") + run(" secret", "<w:vanish/>") + run(" styled", "<w:rStyle w:val=\"Hide\"/>") +
                 run(" unhidden", "<w:rStyle w:val=\"Hide\"/><w:vanish w:val=\"0\"/>") +
                 run(" changed", "<w:rPrChange w:id=\"1\"><w:rPr><w:vanish/></w:rPr></w:rPrChange>")),
       "<w:style w:type=\"character\" w:styleId=\"Hide\"><w:name w:val=\"Hide\"/><w:rPr><w:vanish/></w:rPr></w:style>",
       "<p>Shown unhidden changed</p>", "Shown unhidden changed\n\n"},
      {"a paragraph wholly hidden is not shown", text_paragraph("a") + paragraph(run("gone", "<w:vanish/>")), "",
       "<p>a</p>", "a\n\n\n\n"},
      {"outline levels, own and by style",
       paragraph(run("Part"), "<w:outlineLvl w:val=\"0\"/>") + paragraph(run("Sub"), "<w:outlineLvl w:val=\"2\"/>") +
           paragraph(run("Styled"), "<w:pStyle w:val=\"Outlined\"/>") +
           paragraph(run("Body"), "<w:pStyle w:val=\"Outlined\"/><w:outlineLvl w:val=\"9\"/>") +
           paragraph(run("Deep"), "<w:outlineLvl w:val=\"7\"/>"),
       "<w:style w:type=\"paragraph\" w:styleId=\"Outlined\"><w:name w:val=\"Outlined\"/>"
       "<w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr></w:style>",
       "<h1>Part</h1><h3>Sub</h3><h2>Styled</h2><p>Body</p><p>Deep</p>",
       "Part\n\nSub\n\nStyled\n\nBody\n\nDeep\n\n"},
  };
  // Each case builds a new fixture, so the styles of one cannot affect the next.
  for (const Case& c : cases) {
    DocxFixture doc;
    doc.body = c.body;
    doc.styles = c.styles;
    const DocxContent content = convert(doc);
    EXPECT_EQ(content.html, c.html) << c.name;
    EXPECT_EQ(content.text, c.text) << c.name;
  }
}

TEST(DocxTables, SpansAreClampedAndHeaderRowsBecomeHeaderCells) {
  DocxFixture doc;
  const auto cell = [](std::string_view text, std::string_view properties = "") {
    return "<w:tc><w:tcPr>" + std::string(properties) + "</w:tcPr>" + text_paragraph(text) + "</w:tc>";
  };
  // The huge span is the largest 32-bit int and must come out as 63, with the next cell still in
  // the row. The negative span must be treated as no span at all.
  std::string rows = "<w:tr><w:trPr><w:tblHeader w:val=\"true\"/></w:trPr>" + cell("Head") + "</w:tr>" +
                     "<w:tr>" + cell("huge", "<w:gridSpan w:val=\"2147483647\"/>") + cell("next") + "</w:tr>" +
                     "<w:tr>" + cell("negative", "<w:gridSpan w:val=\"-4\"/>") + "</w:tr>" +
                     "<w:tr>" + cell("tall", "<w:vMerge w:val=\"restart\"/>") + "</w:tr>";
  // With the restart row above, the merge covers 70 rows. It is cut at 63, which leaves 7 for a
  // second cell.
  for (int i = 0; i < 69; ++i) rows += "<w:tr>" + cell("", "<w:vMerge/>") + "</w:tr>";
  doc.body = "<w:tbl>" + rows + "</w:tbl>";
  const std::string html = convert(doc).html;
  EXPECT_NE(html.find("<tr><th><p>Head</p></th></tr>"), std::string::npos) << html;
  EXPECT_NE(html.find("<td colspan=\"63\"><p>huge</p></td><td><p>next</p></td>"), std::string::npos);
  EXPECT_NE(html.find("<tr><td><p>negative</p></td></tr>"), std::string::npos);
  EXPECT_NE(html.find("<td rowspan=\"63\"><p>tall</p></td>"), std::string::npos);
  EXPECT_EQ(count(html, "rowspan=\"7\""), 1u);  // rows 64 to 70 start a new merge
}

TEST(DocxText, ANulCharacterReferenceDoesNotCutTheRun) {
  DocxFixture doc;
  // Written by hand because run() would escape the ampersands and turn the references into plain
  // text.
  doc.body = paragraph("<w:r><w:t xml:space=\"preserve\">before&#0;after &#x0000; end &#10;&#48;</w:t></w:r>");
  const DocxContent content = convert(doc);
  // Only the NUL references disappear, in decimal and hexadecimal form alike. The second stood
  // between two spaces, hence the double space, while the newline and the digit 0 are decoded as
  // usual.
  EXPECT_EQ(content.text, "beforeafter  end \n0\n\n");
  EXPECT_EQ(content.html, "<p>beforeafter  end \n0</p>");
}

TEST(DocxPictures, APicturePlacedManyTimesIsStoredOnceAndServedByUrl) {
  DocxFixture doc;
  const std::string picture(256 * 1024, '\x89');
  doc.relationships = {
      {"rIdImg", R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/big.png")"}};
  doc.media = {{"media/big.png", picture}};
  const std::string drawing = R"(<w:r><w:drawing><a:blip r:embed="rIdImg"/></w:drawing></w:r>)";
  // Embedding 256 KB in each of the 400 places would take about 100 MB. As a URL, each paragraph
  // needs about 66 bytes, some 26 KB in all, well under the limit checked below.
  for (int i = 0; i < 400; ++i) doc.body += paragraph(run("Figure " + std::to_string(i)) + drawing);

  const DocxDocument document = open_docx(blob_of(doc.build()), "pelio://app/docx/7/");
  ASSERT_TRUE(document.html);
  EXPECT_EQ(count(*document.html, "<img src=\"pelio://app/docx/7/word/media/big.png\">"), 400u);
  EXPECT_EQ(document.html->find("data:"), std::string::npos);
  EXPECT_LT(document.html->size(), 64u * 1024);

  OpenDocxPackages open;
  const std::string id = open.next_id();
  open.add(id, document.package);
  // The path is the package id followed by the part's name inside the package. The bytes are no
  // real PNG, so the type cannot come from decoding them.
  const shell::Resource served = serve_docx_picture(open, id + "/word/media/big.png");
  EXPECT_EQ(served.mime_type, "image/png");
  EXPECT_EQ(served.body->view(), picture);
  // In turn: a part that exists but is no picture, a picture that is not in the package, an
  // unknown id, an encoded path that climbs out of the folder, and an id with no path.
  for (const std::string missing : {id + "/word/document.xml", id + "/word/media/other.png", std::string("99/word/media/big.png"),
                                    id + "/..%2F_rels/.rels", id})
    EXPECT_THROW(serve_docx_picture(open, missing), shell::ResourceError) << missing;

  // Adding kKept newer entries pushes the first one out. They all hold the same package, so the
  // lookup must go by id and not by package.
  for (size_t i = 0; i < OpenDocxPackages::kKept; ++i) open.add(open.next_id(), document.package);
  EXPECT_THROW(serve_docx_picture(open, id + "/word/media/big.png"), shell::ResourceError);  // let go
}

TEST(DocxText, ConversionStopsAtItsTimeLimit) {
  DocxFixture fixture;
  fixture.body = text_paragraph("one") + text_paragraph("two");
  // Shows that this document converts fully when no deadline is set, so the stop below can only
  // come from the time limit.
  EXPECT_EQ(convert(fixture).text.find("two") != std::string::npos, true);
  // The deadline is not passed to convert; the conversion has to notice it by itself. At 0 ms it
  // has run out before the work begins.
  const util::WorkDeadline deadline(std::chrono::milliseconds(0), "Opening the document");
  try {
    convert(fixture);
    ADD_FAILURE() << "converted past the time limit";
  } catch (const util::WorkTimeout& timeout) {
    EXPECT_STREQ(timeout.what(), "Opening the document took longer than 0 ms and was stopped");
  }
}

TEST(DocxPictures, ConversionStopsWithAClearMessagePastTheCap) {
  DocxFixture doc;
  // The letters alone make 5000 characters, so with tags or line breaks added a cap of 5000 is
  // passed, while 20000 leaves ample room.
  for (int i = 0; i < 50; ++i) doc.body += text_paragraph(std::string(100, 'w'));
  EXPECT_NO_THROW(convert(doc, 20000));
  try {
    convert(doc, 5000);
    ADD_FAILURE() << "converted past the cap";
  } catch (const std::runtime_error& error) {
    // Only the beginning of the message is fixed; the rest may change freely.
    EXPECT_TRUE(std::string_view(error.what()).starts_with("the document is too large to show")) << error.what();
  }
}

}  // namespace
}  // namespace pelio::text
