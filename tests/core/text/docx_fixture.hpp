#pragma once
#include <string>
#include <utility>
#include <vector>

namespace pelio::text::testing {

// Builds small Word packages in memory for the tests and the benchmark.
struct DocxFixture {
  std::string body;       // children of <w:body>
  std::string styles;     // children of <w:styles>; no styles part when empty
  std::string numbering;  // children of <w:numbering>; no numbering part when empty
  std::string footnotes;  // children of <w:footnotes>; no footnotes part when empty
  std::string endnotes;   // children of <w:endnotes>; no endnotes part when empty
  std::vector<std::pair<std::string, std::string>> relationships;  // id -> <Relationship> attributes after Id
  std::vector<std::pair<std::string, std::string>> media;          // path under word/ -> bytes

  std::string build() const;
};

std::string run(std::string_view text, std::string_view properties = "");
std::string paragraph(std::string_view runs, std::string_view properties = "");
std::string text_paragraph(std::string_view text);
std::string styled_paragraph(std::string_view style, std::string_view text);
std::string list_paragraph(int num_id, int level, std::string_view text);
// Styles "Heading1".."Heading6" (named "heading N") and "Title".
std::string heading_styles();
// numId 1: bullets, numId 2: decimal numbers (both levels 0 and 1).
std::string list_numbering();

}  // namespace pelio::text::testing
