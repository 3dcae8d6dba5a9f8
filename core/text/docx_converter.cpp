#include "text/docx_converter.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>
#include <vector>

#include "text/docx_styles.hpp"
#include "text/ooxml.hpp"
#include "text/html_escape.hpp"

namespace pelio::text {
namespace {

using ooxml::attribute;
using ooxml::child;
using ooxml::child_value;
using ooxml::local_name;

constexpr int kMaxNesting = 64;  // tables in tables, links in fields …
constexpr int kMaxListLevel = 8;

int to_int(std::string_view s, int fallback) {
  int value = fallback;
  const auto [_, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  return error == std::errc() ? value : fallback;
}

// mc:AlternateContent: the first choice (modern drawing markup), else the fallback.
pugi::xml_node alternate_branch(const pugi::xml_node& alternate) {
  const pugi::xml_node choice = child(alternate, "Choice");
  return choice ? choice : child(alternate, "Fallback");
}

// Inline content of one paragraph: its HTML and its raw text.
struct InlineContent {
  std::string html;
  std::string text;
  RunFormat open{};
  bool format_open = false;
  bool visible = false;  // holds text or an image
};

// Block content of one container (the body or a table cell).
struct BlockContainer {
  std::string& html;
  std::vector<bool> lists{};  // open lists, innermost last: ordered?
};

class NestingGuard {
 public:
  explicit NestingGuard(int& depth) : depth_(depth) {
    if (++depth_ > kMaxNesting) throw std::runtime_error("the document is nested too deeply");
  }
  ~NestingGuard() { --depth_; }

 private:
  int& depth_;
};

class DocxConverter {
 public:
  explicit DocxConverter(const DocxPackage& package)
      : package_(package), styles_(package.styles_xml()), numbering_(package.numbering_xml()) {}

  DocxContent convert() {
    pugi::xml_document xml;
    ooxml::load_part(xml, package_.document_xml(), "word/document.xml");
    const pugi::xml_node body = child(child(xml, "document"), "body");
    if (!body) throw std::runtime_error("word/document.xml has no body");
    DocxContent content;
    content.html.reserve(package_.document_xml().size() / 4);
    BlockContainer container{content.html};
    write_blocks(body, container);
    close_lists(container);
    content.text = std::move(text_);
    return content;
  }

 private:
  // ---- blocks --------------------------------------------------------------

  void write_blocks(const pugi::xml_node& parent, BlockContainer& c) {
    const NestingGuard guard(depth_);
    for (const pugi::xml_node& node : parent.children()) {
      const std::string_view name = local_name(node);
      if (name == "p") {
        write_paragraph(node, c);
      } else if (name == "tbl") {
        close_lists(c);
        write_table(node, c.html);
      } else if (name == "sdt") {
        write_blocks(child(node, "sdtContent"), c);
      } else if (name == "customXml" || name == "ins" || name == "moveTo") {
        write_blocks(node, c);
      } else if (name == "AlternateContent") {
        write_blocks(alternate_branch(node), c);
      }
    }
  }

  void write_paragraph(const pugi::xml_node& paragraph, BlockContainer& c) {
    const pugi::xml_node properties = child(paragraph, "pPr");
    InlineContent content;
    write_inline(paragraph, content);
    close_format(content);
    text_ += content.text;
    text_ += "\n\n";
    if (!content.visible) return;

    const int level = styles_.heading_level(child_value(properties, "pStyle"));
    const pugi::xml_node numbering = child(properties, "numPr");
    const std::string_view num_id = child_value(numbering, "numId");
    if (level > 0) {
      close_lists(c);
      const std::string tag = "h" + std::to_string(level);
      c.html += "<" + tag + ">" + content.html + "</" + tag + ">";
    } else if (!num_id.empty() && num_id != "0") {
      const int list_level = std::clamp(to_int(child_value(numbering, "ilvl"), 0), 0, kMaxListLevel);
      write_list_item(c, numbering_.is_ordered(num_id, list_level), list_level, content.html);
    } else {
      close_lists(c);
      c.html += "<p>" + content.html + "</p>";
    }
  }

  void write_list_item(BlockContainer& c, bool ordered, int level, const std::string& item_html) {
    const size_t depth = static_cast<size_t>(level) + 1;
    while (c.lists.size() > depth) close_list(c);
    if (c.lists.size() == depth && c.lists.back() != ordered) close_list(c);
    if (c.lists.size() == depth) {
      c.html += "</li><li>";
    } else {
      while (c.lists.size() < depth) {
        c.html += ordered ? "<ol><li>" : "<ul><li>";
        c.lists.push_back(ordered);
      }
    }
    c.html += item_html;
  }

  static void close_list(BlockContainer& c) {
    c.html += c.lists.back() ? "</li></ol>" : "</li></ul>";
    c.lists.pop_back();
  }

  static void close_lists(BlockContainer& c) {
    while (!c.lists.empty()) close_list(c);
  }

  // ---- tables --------------------------------------------------------------

  struct Cell {
    std::string html;
    int colspan = 1;
    int rowspan = 1;
    bool header = false;
    bool merged_into_above = false;
  };

  void write_table(const pugi::xml_node& table, std::string& html) {
    const NestingGuard guard(depth_);
    std::vector<std::vector<Cell>> rows;
    std::map<int, std::pair<size_t, size_t>> merge_origin;  // grid column -> (row, cell) of a vertical merge
    for (const pugi::xml_node& row : table.children()) {
      if (local_name(row) != "tr") continue;
      const bool header = ooxml::toggle_on(child(row, "trPr"), "tblHeader");
      rows.emplace_back();
      int column = 0;
      for (const pugi::xml_node& cell_node : row.children()) {
        if (local_name(cell_node) != "tc") continue;
        const pugi::xml_node properties = child(cell_node, "tcPr");
        Cell cell;
        cell.header = header;
        cell.colspan = std::max(1, to_int(child_value(properties, "gridSpan"), 1));
        const pugi::xml_node merge = child(properties, "vMerge");
        const auto origin = merge_origin.find(column);
        if (merge && attribute(merge, "val") != "restart" && origin != merge_origin.end()) {
          ++rows[origin->second.first][origin->second.second].rowspan;
          cell.merged_into_above = true;
        } else if (merge) {
          merge_origin[column] = {rows.size() - 1, rows.back().size()};
        } else {
          merge_origin.erase(column);
        }
        BlockContainer container{cell.html};
        write_blocks(cell_node, container);
        close_lists(container);
        rows.back().push_back(std::move(cell));
        column += rows.back().back().colspan;
      }
    }
    html += "<table><tbody>";
    for (const auto& row : rows) {
      html += "<tr>";
      for (const Cell& cell : row) {
        if (cell.merged_into_above) continue;
        const char* tag = cell.header ? "th" : "td";
        html += "<";
        html += tag;
        if (cell.colspan > 1) html += " colspan=\"" + std::to_string(cell.colspan) + "\"";
        if (cell.rowspan > 1) html += " rowspan=\"" + std::to_string(cell.rowspan) + "\"";
        html += ">" + cell.html + "</" + tag + ">";
      }
      html += "</tr>";
    }
    html += "</tbody></table>";
  }

  // ---- inline content ------------------------------------------------------

  void write_inline(const pugi::xml_node& parent, InlineContent& in) {
    const NestingGuard guard(depth_);
    for (const pugi::xml_node& node : parent.children()) {
      const std::string_view name = local_name(node);
      if (name == "r") {
        write_run_content(node, run_format(child(node, "rPr")), in);
      } else if (name == "hyperlink") {
        write_hyperlink(node, in);
      } else if (name == "ins" || name == "smartTag" || name == "customXml" || name == "fldSimple" ||
                 name == "moveTo" || name == "bdo" || name == "dir") {
        write_inline(node, in);
      } else if (name == "sdt") {
        write_inline(child(node, "sdtContent"), in);
      } else if (name == "AlternateContent") {
        write_inline(alternate_branch(node), in);
      }
    }
  }

  void write_hyperlink(const pugi::xml_node& link, InlineContent& in) {
    std::string href;
    if (const Relationship* rel = package_.relationship(attribute(link, "id")); rel && rel->external)
      href = rel->target;
    const std::string_view anchor = attribute(link, "anchor");
    if (!anchor.empty()) href += "#" + std::string(anchor);
    close_format(in);
    if (href.empty()) return write_inline(link, in);
    in.html += "<a href=\"";
    append_html_escaped(in.html, href);
    in.html += "\">";
    write_inline(link, in);
    close_format(in);
    in.html += "</a>";
  }

  RunFormat run_format(const pugi::xml_node& properties) const {
    RunFormat format = styles_.character_format(child_value(properties, "rStyle"));
    const auto apply = [&](bool& flag, std::string_view name) {
      if (ooxml::has_toggle(properties, name)) flag = ooxml::toggle_on(properties, name);
    };
    apply(format.bold, "b");
    apply(format.italic, "i");
    apply(format.underline, "u");
    apply(format.strike, "strike");
    if (ooxml::toggle_on(properties, "dstrike")) format.strike = true;
    if (const pugi::xml_node vertical = child(properties, "vertAlign")) {
      format.superscript = attribute(vertical, "val") == "superscript";
      format.subscript = attribute(vertical, "val") == "subscript";
    }
    return format;
  }

  void write_run_content(const pugi::xml_node& run, const RunFormat& format, InlineContent& in) {
    const NestingGuard guard(depth_);
    for (const pugi::xml_node& node : run.children()) {
      const std::string_view name = local_name(node);
      if (name == "t") {
        put_text(in, format, node.text().get());
      } else if (name == "tab" || name == "ptab") {
        put_text(in, format, "\t");
      } else if (name == "noBreakHyphen") {
        put_text(in, format, "\u2011");
      } else if (name == "br" || name == "cr") {
        const std::string_view type = attribute(node, "type");
        if (type == "page" || type == "column") continue;
        in.html += "<br>";
        in.text += '\n';
      } else if (name == "drawing") {
        const pugi::xml_node blip = ooxml::descendant(node, "blip");
        put_image(in, attribute(blip, "embed"), attribute(ooxml::descendant(node, "docPr"), "descr"));
      } else if (name == "pict" || name == "object") {
        const pugi::xml_node image = ooxml::descendant(node, "imagedata");
        put_image(in, attribute(image, "id"), attribute(image, "title"));
      } else if (name == "AlternateContent") {
        write_run_content(alternate_branch(node), format, in);
      }
    }
  }

  void put_text(InlineContent& in, const RunFormat& format, std::string_view text) {
    if (text.empty()) return;
    if (!in.format_open || !(in.open == format)) {
      close_format(in);
      open_format(in, format);
    }
    append_html_escaped(in.html, text);
    in.text += text;
    in.visible = true;
  }

  void put_image(InlineContent& in, std::string_view relationship_id, std::string_view alt) {
    if (relationship_id.empty()) return;
    const auto url = package_.image_data_url(relationship_id);
    if (!url) return;
    in.html += "<img src=\"" + *url + "\"";
    if (!alt.empty()) {
      in.html += " alt=\"";
      append_html_escaped(in.html, alt);
      in.html += '"';
    }
    in.html += '>';
    in.visible = true;
  }

  static void open_format(InlineContent& in, const RunFormat& f) {
    if (f.bold) in.html += "<strong>";
    if (f.italic) in.html += "<em>";
    if (f.underline) in.html += "<u>";
    if (f.strike) in.html += "<s>";
    if (f.superscript) in.html += "<sup>";
    if (f.subscript) in.html += "<sub>";
    in.open = f;
    in.format_open = true;
  }

  static void close_format(InlineContent& in) {
    if (!in.format_open) return;
    const RunFormat& f = in.open;
    if (f.subscript) in.html += "</sub>";
    if (f.superscript) in.html += "</sup>";
    if (f.strike) in.html += "</s>";
    if (f.underline) in.html += "</u>";
    if (f.italic) in.html += "</em>";
    if (f.bold) in.html += "</strong>";
    in.format_open = false;
  }

  const DocxPackage& package_;
  DocxStyles styles_;
  DocxNumbering numbering_;
  std::string text_;
  int depth_ = 0;
};

}  // namespace

DocxContent convert_docx(const DocxPackage& package) { return DocxConverter(package).convert(); }

}  // namespace pelio::text
