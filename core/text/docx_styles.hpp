#pragma once
#include <map>
#include <string>
#include <string_view>

namespace pelio::text {

struct RunFormat {
  bool bold = false, italic = false, underline = false, strike = false, superscript = false, subscript = false;
  bool operator==(const RunFormat&) const = default;
};

// Paragraph and character styles of a Word document (word/styles.xml).
class DocxStyles {
 public:
  DocxStyles() = default;
  explicit DocxStyles(std::string_view styles_xml);

  // 1..6 for heading styles ("heading N", "Title", or an outline level,
  // also through the styles a style is based on); 0 otherwise.
  int heading_level(std::string_view style_id) const;
  // Formatting a character style applies to its runs.
  RunFormat character_format(std::string_view style_id) const;

 private:
  struct Style {
    int own_heading_level = 0;
    std::string based_on;
    RunFormat format;
  };
  std::map<std::string, Style, std::less<>> styles_;
};

// List definitions (word/numbering.xml): whether a list level is numbered.
class DocxNumbering {
 public:
  DocxNumbering() = default;
  explicit DocxNumbering(std::string_view numbering_xml);

  // False for bullets (and for unknown lists).
  bool is_ordered(std::string_view num_id, int level) const;

 private:
  std::map<std::string, std::string, std::less<>> abstract_of_num_;          // numId -> abstractNumId
  std::map<std::pair<std::string, int>, bool> ordered_levels_;               // (abstractNumId, ilvl)
};

}  // namespace pelio::text
