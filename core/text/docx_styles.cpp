/*
 * Reads the style and numbering parts into maps once, then answers lookups from them without
 * touching the XML again. Styles keep only what they state themselves, and heading and list
 * lookups follow the basedOn chain at query time. Numbering is resolved in two steps, from a list
 * id to its abstract definition and from there to the level, with start overrides laid on top.
 * Empty XML leaves the maps empty, so lookups fall to their defaults.
 */
#include "text/docx_styles.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "text/ooxml.hpp"
#include "util/ascii.hpp"

namespace pelio::text {
namespace {

// Leading digits are enough, so "3x" gives 3. Text without a leading number, or a number too large
// for int, gives the fallback.
int to_int(std::string_view s, int fallback) {
  int value = fallback;
  const auto [_, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  return error == std::errc() ? value : fallback;
}

// "heading 2" / "Heading2" -> 2, "Title" -> 1.
int heading_level_of_name(std::string_view name) {
  std::string n = util::ascii_lower(name);
  n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
  if (n == "title") return 1;
  // The exact length of 8 keeps out "heading10", and the digit range keeps out "heading7", since
  // HTML stops at h6.
  if (n.size() == 8 && n.starts_with("heading") && n[7] >= '1' && n[7] <= '6') return n[7] - '0';
  return 0;
}

// numFmt and start of one w:lvl; formats without an HTML counterpart
// (ordinals, ideographs …) count in decimals.
ListLevelFormat level_format_of(const pugi::xml_node& level) {
  const std::string_view format = ooxml::child_value(level, "numFmt", "bullet");
  ListLevelFormat out;
  out.ordered = format != "bullet" && format != "none";
  if (format == "lowerLetter") out.type = 'a';
  else if (format == "upperLetter") out.type = 'A';
  else if (format == "lowerRoman") out.type = 'i';
  else if (format == "upperRoman") out.type = 'I';
  // A start of 0 is kept, a negative one becomes 0, unreadable text becomes 1, and 1048576 is the
  // ceiling.
  out.start = std::clamp(to_int(ooxml::child_value(level, "start", "1"), 1), 0, 1 << 20);
  return out;
}

}  // namespace

DocxStyles::DocxStyles(std::string_view styles_xml) {
  if (styles_xml.empty()) return;
  pugi::xml_document xml;
  ooxml::load_part(xml, styles_xml, "word/styles.xml");
  for (const pugi::xml_node& node : ooxml::child(xml, "styles").children()) {
    if (ooxml::local_name(node) != "style") continue;
    Style style;
    // The first source that yields a level wins: the style's name, then its id, then its outline
    // level. A result of 0 means the style has no level of its own, and heading_level moves on to
    // its base.
    style.own_heading_level = heading_level_of_name(ooxml::child_value(node, "name"));
    if (style.own_heading_level == 0) style.own_heading_level = heading_level_of_name(ooxml::attribute(node, "styleId"));
    if (style.own_heading_level == 0)
      style.own_heading_level =
          outline_heading_level(ooxml::child_value(ooxml::child(node, "pPr"), "outlineLvl")).value_or(0);
    style.based_on = ooxml::child_value(node, "basedOn");
    style.name = util::ascii_lower(ooxml::child_value(node, "name"));
    const pugi::xml_node style_numbering = ooxml::child(ooxml::child(node, "pPr"), "numPr");
    if (style_numbering) {
      // The level is clamped to 0..8, the nine levels a Word list can have.
      style.numbering = StyleNumbering{std::string(ooxml::child_value(style_numbering, "numId")),
                                       std::clamp(to_int(ooxml::child_value(style_numbering, "ilvl"), 0), 0, 8)};
    }
    const pugi::xml_node run = ooxml::child(node, "rPr");
    // These values are positional and must keep the order of RunFormat's fields; as all are bool,
    // a swap would compile unnoticed. Double strike is folded into strike.
    style.format = {ooxml::toggle_on(run, "b"), ooxml::toggle_on(run, "i"), ooxml::toggle_on(run, "u"),
                    ooxml::toggle_on(run, "strike") || ooxml::toggle_on(run, "dstrike"),
                    ooxml::child_value(run, "vertAlign") == "superscript",
                    ooxml::child_value(run, "vertAlign") == "subscript", ooxml::toggle_on(run, "vanish")};
    styles_[std::string(ooxml::attribute(node, "styleId"))] = std::move(style);
  }
}

int DocxStyles::heading_level(std::string_view style_id) const {
  // Word follows basedOn; a bounded walk also survives cycles.
  for (int hops = 0; hops < 10 && !style_id.empty(); ++hops) {
    const auto it = styles_.find(style_id);
    // A style that is used but not defined is judged by its id alone, so an undefined "Heading2"
    // still gives 2.
    if (it == styles_.end()) return heading_level_of_name(style_id);
    if (it->second.own_heading_level) return it->second.own_heading_level;
    // The view now points into a string held by the map, which lookups do not change, so it stays
    // valid for the next hop.
    style_id = it->second.based_on;
  }
  return 0;
}

std::optional<int> DocxStyles::outline_heading_level(std::string_view outline_level) {
  if (outline_level.empty()) return std::nullopt;
  // The -1 makes unreadable text fail the range check below. "2" gives 3, "7" gives 0 and "10"
  // gives nullopt.
  const int level = to_int(outline_level, -1);
  if (level < 0 || level > 9) return std::nullopt;
  return level <= 5 ? level + 1 : 0;
}

std::optional<StyleNumbering> DocxStyles::numbering(std::string_view style_id) const {
  for (int hops = 0; hops < 10 && !style_id.empty(); ++hops) {
    const auto it = styles_.find(style_id);
    if (it == styles_.end()) return std::nullopt;
    // The nearest style with numbering supplies both list id and level; the two are not mixed from
    // different styles.
    if (it->second.numbering) return it->second.numbering;
    style_id = it->second.based_on;
  }
  return std::nullopt;
}

bool DocxStyles::is_list_continuation(std::string_view style_id) const {
  const auto it = styles_.find(style_id);
  const std::string_view name = it == styles_.end() ? std::string_view() : std::string_view(it->second.name);
  // Names were lowercased on loading, so these literals must be lower case. The prefix test also
  // takes in "list continue 2".
  return name.starts_with("list continue") || name == "list paragraph";
}

RunFormat DocxStyles::character_format(std::string_view style_id) const {
  const auto it = styles_.find(style_id);
  return it == styles_.end() ? RunFormat{} : it->second.format;
}

DocxNumbering::DocxNumbering(std::string_view numbering_xml) {
  if (numbering_xml.empty()) return;
  pugi::xml_document xml;
  ooxml::load_part(xml, numbering_xml, "word/numbering.xml");
  for (const pugi::xml_node& node : ooxml::child(xml, "numbering").children()) {
    const std::string_view name = ooxml::local_name(node);
    if (name == "num") {
      const std::string num_id(ooxml::attribute(node, "numId"));
      // Lists and abstract definitions go into separate maps and are joined only in level_format,
      // so their order in the XML does not matter.
      abstract_of_num_[num_id] = std::string(ooxml::child_value(node, "abstractNumId"));
      for (const pugi::xml_node& override_node : node.children()) {
        if (ooxml::local_name(override_node) != "lvlOverride") continue;
        // Overrides are keyed by list, not by abstract definition, so two lists sharing one
        // definition can start at different numbers.
        const std::string_view start = ooxml::child_value(override_node, "startOverride");
        if (!start.empty())
          start_overrides_[{num_id, to_int(ooxml::attribute(override_node, "ilvl"), 0)}] =
              std::clamp(to_int(start, 1), 0, 1 << 20);
      }
    } else if (name == "abstractNum") {
      const std::string abstract_id(ooxml::attribute(node, "abstractNumId"));
      for (const pugi::xml_node& level : node.children()) {
        if (ooxml::local_name(level) != "lvl") continue;
        levels_[{abstract_id, to_int(ooxml::attribute(level, "ilvl"), 0)}] = level_format_of(level);
      }
    }
  }
}

ListLevelFormat DocxNumbering::level_format(std::string_view num_id, int level) const {
  const auto num = abstract_of_num_.find(num_id);
  if (num == abstract_of_num_.end()) return {};
  const auto it = levels_.find({num->second, level});
  if (it == levels_.end()) return {};
  // Works on a copy, so the override leaves the shared definition unchanged. If list 5 uses
  // abstract 2, level 0 is looked up as (2, 0) with start 1, and an override of 4 stored under (5,
  // 0) makes it start at 4.
  ListLevelFormat format = it->second;
  if (const auto start = start_overrides_.find({std::string(num_id), level}); start != start_overrides_.end())
    format.start = start->second;
  return format;
}

}  // namespace pelio::text
