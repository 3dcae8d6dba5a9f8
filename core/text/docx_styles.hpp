#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pelio::text {

struct RunFormat {
  bool bold = false, italic = false, underline = false, strike = false, superscript = false, subscript = false;
  bool hidden = false;  // w:vanish: the run is not shown
  bool operator==(const RunFormat&) const = default;
};

struct StyleNumbering {
  std::string num_id;
  int level = 0;
};

// Paragraph and character styles of a Word document (word/styles.xml).
class DocxStyles {
 public:
  DocxStyles() = default;
  explicit DocxStyles(std::string_view styles_xml);

  // 1..6 for heading styles ("heading N", "Title", or an outline level,
  // also through the styles a style is based on); 0 otherwise.
  int heading_level(std::string_view style_id) const;
  // 1..6 for an outline level (w:outlineLvl 0..5), 0 for body text (9) and
  // the levels HTML has no heading for; nullopt when the value is not a level.
  static std::optional<int> outline_heading_level(std::string_view outline_level);
  // Formatting a character style applies to its runs.
  RunFormat character_format(std::string_view style_id) const;
  // The list a paragraph style puts its paragraphs in (its w:numPr, also
  // through the styles it is based on); none when it has no numbering.
  std::optional<StyleNumbering> numbering(std::string_view style_id) const;
  // Whether the style continues a list item without a number of its own
  // ("List Continue", "List Paragraph").
  bool is_list_continuation(std::string_view style_id) const;

 private:
  struct Style {
    int own_heading_level = 0;
    std::string based_on;
    std::string name;  // lower case
    RunFormat format;
    std::optional<StyleNumbering> numbering;
  };
  std::map<std::string, Style, std::less<>> styles_;
};

// How one list level shows its items.
struct ListLevelFormat {
  bool ordered = false;
  char type = '1';  // ol type: 1, a, A, i, I
  int start = 1;
};

// List definitions (word/numbering.xml).
class DocxNumbering {
 public:
  DocxNumbering() = default;
  explicit DocxNumbering(std::string_view numbering_xml);

  // Bullets for unknown lists and levels.
  ListLevelFormat level_format(std::string_view num_id, int level) const;
  bool is_ordered(std::string_view num_id, int level) const { return level_format(num_id, level).ordered; }

 private:
  std::map<std::string, std::string, std::less<>> abstract_of_num_;          // numId -> abstractNumId
  std::map<std::pair<std::string, int>, ListLevelFormat> levels_;            // (abstractNumId, ilvl)
  std::map<std::pair<std::string, int>, int> start_overrides_;               // (numId, ilvl)
};

}  // namespace pelio::text
