#include "text/docx_styles.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "text/ooxml.hpp"
#include "util/ascii.hpp"

namespace pelio::text {
namespace {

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
  if (n.size() == 8 && n.starts_with("heading") && n[7] >= '1' && n[7] <= '6') return n[7] - '0';
  return 0;
}

}  // namespace

DocxStyles::DocxStyles(std::string_view styles_xml) {
  if (styles_xml.empty()) return;
  pugi::xml_document xml;
  ooxml::load_part(xml, styles_xml, "word/styles.xml");
  for (const pugi::xml_node& node : ooxml::child(xml, "styles").children()) {
    if (ooxml::local_name(node) != "style") continue;
    Style style;
    style.own_heading_level = heading_level_of_name(ooxml::child_value(node, "name"));
    if (style.own_heading_level == 0) style.own_heading_level = heading_level_of_name(ooxml::attribute(node, "styleId"));
    if (style.own_heading_level == 0) {
      const std::string_view outline = ooxml::child_value(ooxml::child(node, "pPr"), "outlineLvl");
      const int level = to_int(outline, 9);
      if (level >= 0 && level <= 5) style.own_heading_level = level + 1;
    }
    style.based_on = ooxml::child_value(node, "basedOn");
    const pugi::xml_node run = ooxml::child(node, "rPr");
    style.format = {ooxml::toggle_on(run, "b"), ooxml::toggle_on(run, "i"), ooxml::toggle_on(run, "u"),
                    ooxml::toggle_on(run, "strike") || ooxml::toggle_on(run, "dstrike"),
                    ooxml::child_value(run, "vertAlign") == "superscript",
                    ooxml::child_value(run, "vertAlign") == "subscript"};
    styles_[std::string(ooxml::attribute(node, "styleId"))] = std::move(style);
  }
}

int DocxStyles::heading_level(std::string_view style_id) const {
  // Word follows basedOn; a bounded walk also survives cycles.
  for (int hops = 0; hops < 10 && !style_id.empty(); ++hops) {
    const auto it = styles_.find(style_id);
    if (it == styles_.end()) return heading_level_of_name(style_id);
    if (it->second.own_heading_level) return it->second.own_heading_level;
    style_id = it->second.based_on;
  }
  return 0;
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
      abstract_of_num_[std::string(ooxml::attribute(node, "numId"))] =
          std::string(ooxml::child_value(node, "abstractNumId"));
    } else if (name == "abstractNum") {
      const std::string abstract_id(ooxml::attribute(node, "abstractNumId"));
      for (const pugi::xml_node& level : node.children()) {
        if (ooxml::local_name(level) != "lvl") continue;
        const std::string_view format = ooxml::child_value(level, "numFmt", "bullet");
        ordered_levels_[{abstract_id, to_int(ooxml::attribute(level, "ilvl"), 0)}] =
            format != "bullet" && format != "none";
      }
    }
  }
}

bool DocxNumbering::is_ordered(std::string_view num_id, int level) const {
  const auto num = abstract_of_num_.find(num_id);
  if (num == abstract_of_num_.end()) return false;
  const auto it = ordered_levels_.find({num->second, level});
  return it != ordered_levels_.end() && it->second;
}

}  // namespace pelio::text
