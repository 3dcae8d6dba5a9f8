/*
 * Builds small Word documents in memory for the converter tests. The free functions return XML
 * fragments as strings, which a test joins and assigns to the fixture's fields; build() then wraps
 * each field in its root element and zips the parts into a package. Text given to the fragment
 * helpers is escaped, but properties, ids and whole fields go in as raw XML, so a test can write
 * any markup it needs and must keep it well formed itself.
 */
#include "docx_fixture.hpp"

#include "archive/zip_writer.hpp"

namespace pelio::text::testing {
namespace {

// Put on the root of every WordprocessingML part, so that fragments can use any of these prefixes
// without declaring them. A prefix missing here would leave the part malformed for a
// namespace-aware parser.
constexpr const char* kNamespaces =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")"
    R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
    R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"
    R"( xmlns:v="urn:schemas-microsoft-com:vml")"
    R"( xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math")";

constexpr const char* kXmlDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// Works character by character, so the ampersands it writes are not escaped again. Quotes are left
// alone, which suits element text but not attribute values.
std::string escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

}  // namespace

// Returns the bytes of the finished zip and leaves the fixture unchanged, so one fixture can be
// built more than once, as the notes test does.
std::string DocxFixture::build() const {
  archive::ZipWriter zip;
  zip.add("[Content_Types].xml",
          std::string(kXmlDeclaration) +
              R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
              R"(<Default Extension="xml" ContentType="application/xml"/></Types>)");
  // The package relationship is what leads a reader to word/document.xml.
  zip.add("_rels/.rels",
          std::string(kXmlDeclaration) +
              R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
              R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
              R"(</Relationships>)");
  zip.add("word/document.xml", std::string(kXmlDeclaration) + "<w:document" + kNamespaces + "><w:body>" + body +
                                   "</w:body></w:document>");
  // This part is written even when the test gives no relationships. Only those from the test go
  // in, so styles, numbering and notes get no entry and have to be found by their fixed paths.
  std::string rels = std::string(kXmlDeclaration) +
                     R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  // The attributes string carries Type and Target ready-made, with the target relative to the word
  // folder.
  for (const auto& [id, attributes] : relationships) rels += "<Relationship Id=\"" + id + "\" " + attributes + "/>";
  zip.add("word/_rels/document.xml.rels", rels + "</Relationships>");
  // Optional parts are left out when their field is empty, so a plain fixture also tests a package
  // without them.
  if (!styles.empty())
    zip.add("word/styles.xml", std::string(kXmlDeclaration) + "<w:styles" + kNamespaces + ">" + styles + "</w:styles>");
  if (!numbering.empty())
    zip.add("word/numbering.xml",
            std::string(kXmlDeclaration) + "<w:numbering" + kNamespaces + ">" + numbering + "</w:numbering>");
  if (!footnotes.empty())
    zip.add("word/footnotes.xml",
            std::string(kXmlDeclaration) + "<w:footnotes" + kNamespaces + ">" + footnotes + "</w:footnotes>");
  if (!endnotes.empty())
    zip.add("word/endnotes.xml",
            std::string(kXmlDeclaration) + "<w:endnotes" + kNamespaces + ">" + endnotes + "</w:endnotes>");
  // Paths are relative to the word folder, matching relationship targets: media/big.png is stored
  // as word/media/big.png.
  for (const auto& [path, bytes] : media) zip.add("word/" + path, bytes);
  return zip.finish();
}

// The text is escaped but the properties are raw XML. Preserving space matters because tests split
// sentences over runs such as " more", whose leading blank could otherwise be dropped.
std::string run(std::string_view text, std::string_view properties) {
  std::string out = "<w:r>";
  if (!properties.empty()) out += "<w:rPr>" + std::string(properties) + "</w:rPr>";
  return out + "<w:t xml:space=\"preserve\">" + escape(text) + "</w:t></w:r>";
}

// Takes finished run markup, not plain text; text_paragraph() is the one for plain text. The
// properties must come before the runs, as the format demands.
std::string paragraph(std::string_view runs, std::string_view properties) {
  std::string out = "<w:p>";
  if (!properties.empty()) out += "<w:pPr>" + std::string(properties) + "</w:pPr>";
  return out + std::string(runs) + "</w:p>";
}

std::string text_paragraph(std::string_view text) { return paragraph(run(text)); }

// Refers to the style by its styleId, not its display name.
std::string styled_paragraph(std::string_view style, std::string_view text) {
  return paragraph(run(text), "<w:pStyle w:val=\"" + std::string(style) + "\"/>");
}

// The number is a w:num id, not the id of an abstract definition, and levels count from 0.
std::string list_paragraph(int num_id, int level, std::string_view text) {
  return paragraph(run(text), "<w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"" +
                                  std::to_string(num_id) + "\"/></w:numPr>");
}

std::string heading_styles() {
  std::string out =
      R"(<w:style w:type="paragraph" w:styleId="Title"><w:name w:val="Title"/></w:style>)"
      R"(<w:style w:type="character" w:styleId="Strong"><w:name w:val="Strong"/><w:rPr><w:b/></w:rPr></w:style>)";
  // The id and the name differ on purpose of the format: level 1 has the id Heading1 and the name
  // "heading 1".
  for (int level = 1; level <= 6; ++level) {
    out += "<w:style w:type=\"paragraph\" w:styleId=\"Heading" + std::to_string(level) + "\"><w:name w:val=\"heading " +
           std::to_string(level) + "\"/></w:style>";
  }
  return out;
}

// Number 1 gives bullets on both levels; number 2 gives decimals with lower-case letters below.
// Tests that append their own definitions must pick other ids than 10 and 20, and other numbers
// than 1 and 2.
std::string list_numbering() {
  return R"(<w:abstractNum w:abstractNumId="10">)"
         R"(<w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/></w:lvl><w:lvl w:ilvl="1"><w:numFmt w:val="bullet"/></w:lvl>)"
         R"(</w:abstractNum>)"
         R"(<w:abstractNum w:abstractNumId="20">)"
         R"(<w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/></w:lvl><w:lvl w:ilvl="1"><w:numFmt w:val="lowerLetter"/></w:lvl>)"
         R"(</w:abstractNum>)"
         R"(<w:num w:numId="1"><w:abstractNumId w:val="10"/></w:num>)"
         R"(<w:num w:numId="2"><w:abstractNumId w:val="20"/></w:num>)";
}

}  // namespace pelio::text::testing
