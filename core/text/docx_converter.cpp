/*
 * Turns the XML parts of a Word package into raw text and HTML in one walk. Block functions handle
 * paragraphs, lists and tables; inline functions first gather a paragraph's runs, so that its
 * wrapper is chosen once its content is known. HTML goes to the current container, while text goes
 * to one shared string in the order of conversion. List counters, note numbers and pending
 * bookmarks live on the converter and carry over between containers. Notes are queued as they are
 * referenced and written after the body. Nesting too deep or too much output stops the walk with
 * an exception.
 */
#include "text/docx_converter.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "text/docx_math.hpp"
#include "text/docx_styles.hpp"
#include "text/docx_symbols.hpp"
#include "text/html_escape.hpp"
#include "text/ooxml.hpp"
#include "util/work_deadline.hpp"

namespace pelio::text {
namespace {

using ooxml::attribute;
using ooxml::child;
using ooxml::child_value;
using ooxml::local_name;

constexpr int kMaxNesting = 64;  // tables in tables, links in fields, text boxes in text boxes …
constexpr int kMaxListLevel = 8;
constexpr int kMaxSpan = 63;     // colspan and rowspan

// Reads the leading digits, so "12pt" gives 12. Empty, non-numeric or overflowing input gives
// `fallback`.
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

// Elements that only wrap content (content controls, custom XML, tracked
// insertions) and are read through.
bool is_wrapper(std::string_view name) {
  return name == "sdt" || name == "sdtContent" || name == "customXml" || name == "ins" || name == "moveTo" ||
         name == "smartTag";
}

// The elements named `name` among the children of `parent`, looking through wrappers.
void collect_children(const pugi::xml_node& parent, std::string_view name, std::vector<pugi::xml_node>& out,
                      int depth = 0) {
  for (const pugi::xml_node& node : parent.children()) {
    const std::string_view n = local_name(node);
    // A match is not searched further, so the rows of a table nested in a cell stay with that
    // inner table. Wrappers below the depth limit are passed over without an error.
    if (n == name) {
      out.push_back(node);
    } else if (depth < kMaxNesting && is_wrapper(n)) {
      collect_children(node, name, out, depth + 1);
    } else if (depth < kMaxNesting && n == "AlternateContent") {
      collect_children(alternate_branch(node), name, out, depth + 1);
    }
  }
}

// The text box contents (w:txbxContent) inside a drawing or VML shape, in
// document order; of alternate markup only the branch that is read.
void collect_text_boxes(const pugi::xml_node& root, std::vector<pugi::xml_node>& out) {
  // An explicit stack instead of recursion, so deep drawing markup cannot exhaust the call stack.
  std::vector<pugi::xml_node> stack{root};
  while (!stack.empty()) {
    const pugi::xml_node node = stack.back();
    stack.pop_back();
    const std::string_view name = local_name(node);
    if (name == "txbxContent") {
      // Boxes inside this box are not collected here; they turn up when the paragraphs of this one
      // are converted.
      out.push_back(node);
      continue;
    }
    if (name == "AlternateContent") {
      if (const pugi::xml_node branch = alternate_branch(node)) stack.push_back(branch);
      continue;
    }
    // Children are pushed in document order and then reversed, so that the first child is popped
    // first.
    const size_t first = stack.size();
    for (const pugi::xml_node& c : node.children())
      if (c.type() == pugi::node_element) stack.push_back(c);
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
  }
}

// Inline content of one paragraph: its HTML and its raw text.
struct InlineContent {
  std::string html;
  std::string text;
  // The format whose tags are open at the end of `html`; it counts only while `format_open` is
  // true.
  RunFormat open{};
  bool format_open = false;
  bool visible = false;                  // holds text or an image
  std::vector<pugi::xml_node> text_boxes;  // converted after the paragraph
  std::string anchors;                     // the bookmark anchors in `html`
};

// One open list together with its open item. Its index in BlockContainer::lists is its level, so
// level 0 comes first.
struct OpenList {
  bool ordered;
  std::string num_id;
};

// A drop cap (a framed first letter) waiting to join the paragraph it begins.
struct DropCap {
  std::string html;
  std::string text;
};

// Block content of one container (the body, a table cell, a note, a text box).
struct BlockContainer {
  // Refers to a string owned by the caller, which must outlive the container.
  std::string& html;
  std::vector<OpenList> lists{};  // innermost last
  std::optional<DropCap> drop_cap{};
};

// Counts one level of recursion for as long as it lives. Block, table, inline and run functions
// share the counter, so a table within a cell uses two levels: one for the cell's blocks and one
// for the table.
class NestingGuard {
 public:
  explicit NestingGuard(int& depth) : depth_(depth) {
    // When this throws, the destructor does not run and the depth stays raised; the exception ends
    // the whole conversion, so the counter is not used again.
    if (++depth_ > kMaxNesting) throw std::runtime_error("the document is nested too deeply");
    util::check_work_deadline();
  }
  ~NestingGuard() { --depth_; }

 private:
  int& depth_;
};

// A footnote or endnote as it is referenced in the text.
struct NoteReference {
  // A handle into the footnote or endnote document held by the converter, valid only as long as
  // that document.
  pugi::xml_node note;
  int number;
};

class DocxConverter {
 public:
  DocxConverter(const DocxPackage& package, size_t max_output_bytes)
      : package_(package),
        styles_(package.styles_xml()),
        numbering_(package.numbering_xml()),
        max_output_bytes_(max_output_bytes) {
    // Notes are indexed before the body is walked, because a reference whose id is not in the map
    // is dropped.
    load_notes(footnotes_xml_, package.footnotes_xml(), "word/footnotes.xml", "footnote", footnotes_);
    load_notes(endnotes_xml_, package.endnotes_xml(), "word/endnotes.xml", "endnote", endnotes_);
  }

  DocxContent convert() {
    pugi::xml_document xml;
    ooxml::load_part(xml, package_.document_xml(), "word/document.xml");
    const pugi::xml_node body = child(child(xml, "document"), "body");
    if (!body) throw std::runtime_error("word/document.xml has no body");
    DocxContent content;
    content.html.reserve(package_.document_xml().size() / 4);
    BlockContainer container{content.html};
    write_blocks(body, container);
    // Must come before the notes: it closes lists still open at the end of the body, which would
    // otherwise enclose the notes.
    finish_container(container);
    write_notes(content.html);
    // Taken last, since converting the notes still appends to `text_`.
    content.text = std::move(text_);
    return content;
  }

 private:
  // ---- blocks --------------------------------------------------------------

  void write_blocks(const pugi::xml_node& parent, BlockContainer& c) {
    const NestingGuard guard(depth_);
    for (const pugi::xml_node& node : parent.children()) {
      // Elements not named below are skipped with all their content, which keeps tracked deletions
      // (w:del, w:moveFrom) out of the result.
      const std::string_view name = local_name(node);
      if (name == "p") {
        write_paragraph(node, c);
      } else if (name == "tbl") {
        // A table ends the wait of a drop cap and all open lists of this container, so both are
        // written out before it to keep document order.
        write_lone_drop_cap(c);
        close_lists(c);
        write_table(node, c.html);
      } else if (name == "sdt") {
        write_blocks(child(node, "sdtContent"), c);
      } else if (name == "customXml" || name == "ins" || name == "moveTo") {
        write_blocks(node, c);
      } else if (name == "AlternateContent") {
        write_blocks(alternate_branch(node), c);
      } else if (name == "oMathPara" || name == "oMath") {
        write_lone_drop_cap(c);
        write_math_block(node, c);
      } else if (name == "bookmarkStart") {
        // Between blocks: the anchor goes with the next paragraph shown.
        put_bookmark(pending_bookmarks_, attribute(node, "name"));
      }
    }
  }

  // Gathers the inline content first, then decides: a drop cap is held back, a visible paragraph
  // is written, and an invisible one adds only its text and line breaks. Its text boxes come last
  // in each case.
  void write_paragraph(const pugi::xml_node& paragraph, BlockContainer& c) {
    const pugi::xml_node properties = child(paragraph, "pPr");
    InlineContent content;
    // Waiting anchors go into both strings: `html` is used if the paragraph shows, and `anchors`
    // hands them on if it does not, so link targets survive empty paragraphs.
    content.html = content.anchors = std::exchange(pending_bookmarks_, {});
    write_inline(paragraph, content);
    // The last run leaves its tags open for a possible follower; they must be closed before `html`
    // is wrapped or moved.
    close_format(content);
    if (content.visible && is_drop_cap(properties)) {
      // Word draws the letter in a frame beside the paragraph that follows.
      write_lone_drop_cap(c);
      // Neither text nor output size is recorded yet; that happens when the cap joins a paragraph
      // or is written alone.
      c.drop_cap = DropCap{std::move(content.html), std::move(content.text)};
    } else {
      if (!content.visible) pending_bookmarks_ = std::move(content.anchors);  // kept for the next paragraph shown
      // A cap "O" before a paragraph "nce upon" gives "Once upon" in both HTML and text. An
      // invisible paragraph in between leaves the cap waiting.
      if (content.visible && c.drop_cap) {
        content.html.insert(0, c.drop_cap->html);
        content.text.insert(0, c.drop_cap->text);
        c.drop_cap.reset();
      }
      text_ += content.text;
      text_ += "\n\n";
      // Checked before the paragraph is appended to the container, so the limit stops the growth
      // early.
      count_output(content.html.size() + content.text.size());
      if (content.visible) write_paragraph_html(properties, content.html, c);
    }
    write_text_boxes(content.text_boxes, c);
  }

  // Text boxes follow the paragraph that anchors them, in its list; a drop
  // cap waiting for its paragraph stays out of them.
  void write_text_boxes(const std::vector<pugi::xml_node>& boxes, BlockContainer& c) {
    if (boxes.empty()) return;
    std::optional<DropCap> waiting = std::exchange(c.drop_cap, std::nullopt);
    for (const pugi::xml_node& box : boxes) write_blocks(box, c);
    // A cap left over from the last box is written here, before the outer cap is put back in its
    // place.
    write_lone_drop_cap(c);
    c.drop_cap = std::move(waiting);
  }

  void finish_container(BlockContainer& c) {
    // The cap goes first, as writing it may still need to close the lists in front of it.
    write_lone_drop_cap(c);
    close_lists(c);
  }

  static bool is_drop_cap(const pugi::xml_node& properties) {
    // Both "drop" and "margin" placement count as drop caps.
    const std::string_view drop_cap = attribute(child(properties, "framePr"), "dropCap");
    return !drop_cap.empty() && drop_cap != "none";
  }

  // A drop cap with no paragraph after it in its container stands alone.
  void write_lone_drop_cap(BlockContainer& c) {
    if (!c.drop_cap) return;
    // Moved out and cleared before writing, so the same cap cannot be written twice.
    const DropCap drop_cap = std::move(*c.drop_cap);
    c.drop_cap.reset();
    text_ += drop_cap.text + "\n\n";
    count_output(drop_cap.html.size() + drop_cap.text.size());
    close_lists(c);
    c.html += "<p>" + drop_cap.html + "</p>";
  }

  // A paragraph's own outline level wins over its style's heading level.
  int heading_level(const pugi::xml_node& properties, std::string_view style) const {
    // An own level that maps to 0 also wins, and so makes a plain paragraph of one whose style is
    // a heading.
    if (const auto own = DocxStyles::outline_heading_level(child_value(properties, "outlineLvl"))) return *own;
    return styles_.heading_level(style);
  }

  // Picks the wrapper in order of precedence: heading, list item, continuation of the open item,
  // plain paragraph. A heading therefore loses its list number, and it ends the open lists, as a
  // plain paragraph does.
  void write_paragraph_html(const pugi::xml_node& properties, const std::string& html, BlockContainer& c) {
    const std::string_view style = child_value(properties, "pStyle");
    const int level = heading_level(properties, style);
    if (level > 0) {
      close_lists(c);
      const std::string tag = "h" + std::to_string(level);
      c.html += "<" + tag + ">" + html + "</" + tag + ">";
      return;
    }
    const pugi::xml_node own = child(properties, "numPr");
    const std::optional<StyleNumbering> from_style = styles_.numbering(style);
    std::string num_id(child_value(own, "numId"));
    // The paragraph's own numbering id comes before the style's. An own id of "0" is not empty, so
    // it blocks the style's id and switches numbering off.
    if (num_id.empty() && from_style) num_id = from_style->num_id;
    if (!num_id.empty() && num_id != "0") {
      const int fallback_level = from_style ? from_style->level : 0;
      // Without a level of its own the paragraph takes the style's. The clamp keeps the level a
      // valid index into the counter array: "12" becomes 8.
      const int list_level = std::clamp(to_int(child_value(own, "ilvl"), fallback_level), 0, kMaxListLevel);
      return write_list_item(c, num_id, list_level, html);
    }
    // The open list has not been closed, so this paragraph lands inside its last item.
    if (!c.lists.empty() && continues_list_item(properties, style)) {
      c.html += "<p>" + html + "</p>";
      return;
    }
    close_lists(c);
    c.html += "<p>" + html + "</p>";
  }

  // A paragraph without a number of its own that stays in the open list
  // item: a list continuation style, or an indented paragraph.
  bool continues_list_item(const pugi::xml_node& properties, std::string_view style) const {
    if (styles_.is_list_continuation(style)) return true;
    const pugi::xml_node indent = child(properties, "ind");
    // Transitional documents write `left`, strict ones `start`. Only a positive indent continues
    // the item; a missing, zero or negative one ends the list.
    std::string_view left = attribute(indent, "left");
    if (left.empty()) left = attribute(indent, "start");
    return to_int(left, 0) > 0;
  }

  // Brings the stack of open lists to the item's level and leaves the new item open, so that
  // continuation paragraphs and deeper lists can nest in it. After the call exactly `level` + 1
  // lists are open.
  void write_list_item(BlockContainer& c, const std::string& num_id, int level, const std::string& item_html) {
    const ListLevelFormat format = numbering_.level_format(num_id, level);
    // The number is taken even when no list is opened, so that a list reopened later can start at
    // the right value.
    const int number = count_item(num_id, level, format.start);
    const size_t depth = static_cast<size_t>(level) + 1;
    while (c.lists.size() > depth) close_list(c);
    // A list at the right depth but of another kind or numbering cannot take the item; it is
    // closed, and a new one is opened below.
    if (c.lists.size() == depth && (c.lists.back().ordered != format.ordered || c.lists.back().num_id != num_id))
      close_list(c);
    if (c.lists.size() == depth) {
      // Ends the previous item, along with any deeper lists just closed inside it, and begins the
      // next one.
      c.html += "</li><li>";
    } else {
      while (c.lists.size() < depth) {
        // An item may skip levels: with only level 0 open, an item at level 2 first opens a level
        // 1 list, whose item holds nothing but the inner list. Such an outer list uses its own
        // level's format and start value, and only the innermost shows the item's number.
        const bool innermost = c.lists.size() + 1 == depth;
        const ListLevelFormat list_format =
            innermost ? format : numbering_.level_format(num_id, static_cast<int>(c.lists.size()));
        open_list(c, list_format, innermost ? number : list_format.start);
        c.lists.push_back({list_format.ordered, num_id});
      }
    }
    c.html += item_html;
  }

  // Opens a list with its first item. The type and start attributes are left out when they equal
  // the HTML defaults, "1" and 1.
  static void open_list(BlockContainer& c, const ListLevelFormat& format, int first_number) {
    if (!format.ordered) {
      c.html += "<ul><li>";
      return;
    }
    c.html += "<ol";
    if (format.type != '1') c.html += std::string(" type=\"") + format.type + "\"";
    if (first_number != 1) c.html += " start=\"" + std::to_string(first_number) + "\"";
    c.html += "><li>";
  }

  // The number this item shows: lists keep counting across interruptions,
  // and an item restarts the levels below its own.
  int count_item(const std::string& num_id, int level, int start) {
    // A new numbering id begins with all its counters at zero.
    auto& counters = list_counters_[num_id];
    const size_t at = static_cast<size_t>(level);
    // A zero counter takes the start value, any other goes up by one. With start 1, items at
    // levels 0, 1, 1, 0, 1 get the numbers 1, 1, 2, 2, 1: the second item at level 0 resets level
    // 1.
    counters[at] = counters[at] == 0 ? start : counters[at] + 1;
    for (size_t deeper = at + 1; deeper < counters.size(); ++deeper) counters[deeper] = 0;
    return counters[at];
  }

  // Ends the innermost list and its open item. There must be an open list, as `back` is undefined
  // on an empty vector.
  static void close_list(BlockContainer& c) {
    c.html += c.lists.back().ordered ? "</li></ol>" : "</li></ul>";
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
    // Such a cell stays in its row but is not written; the cell it continues spans its place.
    bool merged_into_above = false;
  };

  // Works in two passes: the rows are collected first and written afterwards, because later rows
  // can still raise the rowspan of an earlier cell.
  void write_table(const pugi::xml_node& table, std::string& html) {
    const NestingGuard guard(depth_);
    std::vector<std::vector<Cell>> rows;
    // Holds indices, not pointers, as the row and cell vectors move their elements when they grow.
    std::map<int, std::pair<size_t, size_t>> merge_origin;  // grid column -> (row, cell) of a vertical merge
    std::vector<pugi::xml_node> row_nodes;
    collect_children(table, "tr", row_nodes);
    for (const pugi::xml_node& row : row_nodes) {
      const bool header = ooxml::toggle_on(child(row, "trPr"), "tblHeader");
      rows.emplace_back();
      int column = 0;
      std::vector<pugi::xml_node> cell_nodes;
      collect_children(row, "tc", cell_nodes);
      for (const pugi::xml_node& cell_node : cell_nodes) {
        const pugi::xml_node properties = child(cell_node, "tcPr");
        Cell cell;
        cell.header = header;
        cell.colspan = std::clamp(to_int(child_value(properties, "gridSpan"), 1), 1, kMaxSpan);
        const pugi::xml_node merge = child(properties, "vMerge");
        const auto origin = merge_origin.find(column);
        // A vMerge without a value means "continue". If no merge is open in this column, the cell
        // starts one instead.
        const bool continues = merge && attribute(merge, "val") != "restart" && origin != merge_origin.end();
        // Three rows marked restart, continue, continue give one cell with rowspan 3. At 63 the
        // span stops growing, and the next cell becomes a new origin.
        if (continues && rows[origin->second.first][origin->second.second].rowspan < kMaxSpan) {
          ++rows[origin->second.first][origin->second.second].rowspan;
          cell.merged_into_above = true;
        } else if (merge) {
          merge_origin[column] = {rows.size() - 1, rows.back().size()};
        } else {
          // A cell without vMerge ends the merge in its column, so a later "continue" cannot
          // attach across it.
          merge_origin.erase(column);
        }
        // Cells merged into the one above are converted as well: their HTML is not written, but
        // their text goes into the raw text.
        BlockContainer container{cell.html};
        write_blocks(cell_node, container);
        finish_container(container);
        rows.back().push_back(std::move(cell));
        // Advances by grid columns, not by cells, so vertical merges line up: after a cell with
        // colspan 2 at column 0 the next one is at column 2. Read from the stored cell, since
        // `cell` has been moved from.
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
        const RunFormat format = run_format(child(node, "rPr"));
        // A hidden run is skipped whole, with its pictures, breaks and note references.
        if (!format.hidden) write_run_content(node, format, in);
      } else if (name == "hyperlink") {
        write_hyperlink(node, in);
      } else if (name == "ins" || name == "smartTag" || name == "customXml" || name == "fldSimple" ||
                 name == "moveTo" || name == "bdo" || name == "dir") {
        write_inline(node, in);
      } else if (name == "sdt") {
        write_inline(child(node, "sdtContent"), in);
      } else if (name == "AlternateContent") {
        write_inline(alternate_branch(node), in);
      } else if (name == "bookmarkStart") {
        // An anchor does not make a paragraph visible. The second copy lets the paragraph pass its
        // anchors on when it is not shown.
        put_bookmark(in.html, attribute(node, "name"));
        put_bookmark(in.anchors, attribute(node, "name"));
      } else if (name == "oMath") {
        put_math(in, node);
      } else if (name == "oMathPara") {
        for (const pugi::xml_node& math : node.children())
          if (local_name(math) == "oMath") put_math(in, math);
      }
    }
  }

  // Combines an external target with an anchor: "page.html" and "top" give "page.html#top", while
  // an anchor alone gives "#top", a link to a bookmark. With neither, the content is written
  // without a link.
  void write_hyperlink(const pugi::xml_node& link, InlineContent& in) {
    std::string href;
    if (const Relationship* rel = package_.relationship(attribute(link, "id")); rel && rel->external)
      href = rel->target;
    const std::string_view anchor = attribute(link, "anchor");
    if (!anchor.empty()) href += "#" + std::string(anchor);
    // Closed before the link opens and again before it ends, so that formatting tags never
    // straddle the link.
    close_format(in);
    if (href.empty()) return write_inline(link, in);
    in.html += "<a href=\"";
    append_html_escaped(in.html, href);
    in.html += "\">";
    write_inline(link, in);
    close_format(in);
    in.html += "</a>";
  }

  // Starts from the run's character style and lets the run's own properties override it. A toggle
  // changes the flag only when it is present, so an explicit "off" for bold undoes a bold style.
  RunFormat run_format(const pugi::xml_node& properties) const {
    RunFormat format = styles_.character_format(child_value(properties, "rStyle"));
    const auto apply = [&](bool& flag, std::string_view name) {
      if (ooxml::has_toggle(properties, name)) flag = ooxml::toggle_on(properties, name);
    };
    apply(format.bold, "b");
    apply(format.italic, "i");
    apply(format.underline, "u");
    apply(format.strike, "strike");
    // Double strike can only switch the flag on: an "off" here must not cancel a single strike.
    if (ooxml::toggle_on(properties, "dstrike")) format.strike = true;
    apply(format.hidden, "vanish");
    if (const pugi::xml_node vertical = child(properties, "vertAlign")) {
      // Both flags are set together, so "baseline" clears a superscript or subscript inherited
      // from the style.
      format.superscript = attribute(vertical, "val") == "superscript";
      format.subscript = attribute(vertical, "val") == "subscript";
    }
    return format;
  }

  void write_run_content(const pugi::xml_node& run, const RunFormat& format, InlineContent& in) {
    const NestingGuard guard(depth_);
    // Elements not named below add nothing; that is how field instructions (w:instrText) stay out
    // of the text.
    for (const pugi::xml_node& node : run.children()) {
      const std::string_view name = local_name(node);
      if (name == "t") {
        put_text(in, format, node.text().get());
      } else if (name == "tab" || name == "ptab") {
        put_text(in, format, "\t");
      } else if (name == "noBreakHyphen") {
        put_text(in, format, "\u2011");
      } else if (name == "sym") {
        put_text(in, format, docx_symbol_text(attribute(node, "font"), attribute(node, "char")));
      } else if (name == "br" || name == "cr") {
        const std::string_view type = attribute(node, "type");
        // Page and column breaks belong to the printed layout and leave no trace in HTML or text.
        if (type == "page" || type == "column") continue;
        // Does not set `visible`, so a paragraph holding only line breaks is not shown.
        in.html += "<br>";
        in.text += '\n';
      } else if (name == "drawing") {
        const pugi::xml_node blip = ooxml::descendant(node, "blip");
        put_image(in, attribute(blip, "embed"), attribute(ooxml::descendant(node, "docPr"), "descr"));
        // Only collected here: a text box holds whole paragraphs, which cannot sit inside the
        // paragraph being built.
        collect_text_boxes(node, in.text_boxes);
      } else if (name == "pict" || name == "object") {
        const pugi::xml_node image = ooxml::descendant(node, "imagedata");
        put_image(in, attribute(image, "id"), attribute(image, "title"));
        collect_text_boxes(node, in.text_boxes);
      } else if (name == "AlternateContent") {
        write_run_content(alternate_branch(node), format, in);
      } else if (name == "footnoteReference") {
        put_note_reference(in, footnotes_, attribute(node, "id"));
      } else if (name == "endnoteReference") {
        put_note_reference(in, endnotes_, attribute(node, "id"));
      }
    }
  }

  // Appends text, reopening tags only when the format changes: two bold runs "Hel" and "lo" share
  // one pair of tags. Only the HTML is escaped; the raw text keeps its characters.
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

  // The picture's package path; the sanitiser turns it into a URL the page
  // loads, so a picture placed many times is stored and fetched once.
  void put_image(InlineContent& in, std::string_view relationship_id, std::string_view alt) {
    // Without a relationship or a package path nothing is written, and the paragraph does not
    // become visible on account of the picture.
    if (relationship_id.empty()) return;
    const auto path = package_.image_path(relationship_id);
    if (!path) return;
    in.html += "<img src=\"";
    append_html_escaped(in.html, *path);
    in.html += '"';
    if (!alt.empty()) {
      in.html += " alt=\"";
      append_html_escaped(in.html, alt);
      in.html += '"';
    }
    in.html += '>';
    in.visible = true;
  }

  static void put_bookmark(std::string& html, std::string_view name) {
    if (name.empty()) return;
    html += "<a id=\"";
    append_html_escaped(html, name);
    html += "\"></a>";
  }

  static void put_math(InlineContent& in, const pugi::xml_node& math) {
    const std::string linear = omml_linear_text(math);
    if (linear.empty()) return;
    // The equation stands outside the run formatting around it; the next text run opens its tags
    // again.
    close_format(in);
    in.html += "<span class=\"math\">";
    append_html_escaped(in.html, linear);
    in.html += "</span>";
    in.text += linear;
    in.visible = true;
  }

  // Writes an equation that stands between paragraphs as a paragraph of its own, ending open
  // lists. Pending bookmarks are left for the next real paragraph.
  void write_math_block(const pugi::xml_node& node, BlockContainer& c) {
    InlineContent content;
    write_inline_math(node, content);
    text_ += content.text + "\n\n";
    if (!content.visible) return;
    close_lists(c);
    c.html += "<p>" + content.html + "</p>";
  }

  static void write_inline_math(const pugi::xml_node& node, InlineContent& in) {
    if (local_name(node) == "oMath") return put_math(in, node);
    for (const pugi::xml_node& math : node.children())
      if (local_name(math) == "oMath") put_math(in, math);
  }

  // The order of the tags is fixed and close_format must mirror it exactly, or the tags would
  // cross. A flag added to one needs the same change in the other.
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

  // ---- footnotes and endnotes ------------------------------------------------

  using NoteMap = std::map<std::string, pugi::xml_node, std::less<>>;

  // Indexes the notes of one part by id. The map holds handles into `xml`, so `xml` must outlive
  // it. A package without the part leaves the map empty, and of notes with the same id the first
  // is kept.
  static void load_notes(pugi::xml_document& xml, const std::string& part, std::string_view part_name,
                         std::string_view element, NoteMap& notes) {
    if (part.empty()) return;
    ooxml::load_part(xml, part, part_name);
    for (const pugi::xml_node& note : xml.first_child().children()) {
      if (local_name(note) != element) continue;
      const std::string_view type = attribute(note, "type");
      if (!type.empty() && type != "normal") continue;  // separators
      notes.emplace(std::string(attribute(note, "id")), note);
    }
  }

  // A superscript number linking to the note, numbered in the order the
  // notes are first referenced (footnotes and endnotes in one sequence).
  void put_note_reference(InlineContent& in, const NoteMap& notes, std::string_view id) {
    const auto note = notes.find(id);
    if (note == notes.end()) return;
    // Keyed by node, so a footnote and an endnote with the same id stay apart. `emplace` keeps a
    // number already given: references to notes A, B, A show 1, 2, 1.
    const auto [known, first] = note_numbers_.emplace(note->second, static_cast<int>(referenced_notes_.size()) + 1);
    const std::string number = std::to_string(known->second);
    if (first) referenced_notes_.push_back({note->second, known->second});
    close_format(in);
    in.html += "<sup class=\"footnote-ref\"><a href=\"#fn-" + number + "\"";
    // Only the first reference carries the id, which keeps it unique and makes the back link lead
    // there.
    if (first) in.html += " id=\"fnref-" + number + "\"";
    in.html += ">" + number + "</a></sup>";
    in.visible = true;
  }

  // The notes after the body, each a numbered list of its own so that pages
  // of blocks can split between notes; a note referenced from a note joins
  // the end of the queue.
  void write_notes(std::string& html) {
    if (referenced_notes_.empty()) return;
    html += "<hr class=\"footnotes-sep\">";
    // Loops by index and reads the size each time, because converting a note can append further
    // references to the vector.
    for (size_t i = 0; i < referenced_notes_.size(); ++i) {
      // A copy, since that growth may move the elements and leave a reference dangling.
      const NoteReference note = referenced_notes_[i];
      std::string content;
      BlockContainer container{content};
      write_blocks(note.note, container);
      finish_container(container);
      const std::string number = std::to_string(note.number);
      const std::string back = "<a href=\"#fnref-" + number + "\" class=\"footnote-back\">\u21A9</a>";
      if (content.ends_with("</p>")) {
        // The 4 is the length of the closing paragraph tag, so the back link sits at the end of
        // the note's last line. A note ending in a list or table gets it after that block.
        content.insert(content.size() - 4, " " + back);
      } else {
        content += back;
      }
      html += "<ol class=\"footnotes\"";
      // Each note is a list of its own and would show 1 again without a start value.
      if (note.number != 1) html += " start=\"" + number + "\"";
      html += "><li id=\"fn-" + number + "\">" + content + "</li></ol>";
    }
  }

  // Adds to the running total of inline HTML and text, and throws once it passes the limit. The
  // shift by 20 turns bytes into megabytes for the message.
  void count_output(size_t bytes) {
    output_bytes_ += bytes;
    if (output_bytes_ > max_output_bytes_) {
      throw std::runtime_error("the document is too large to show: it converts to more than " +
                               std::to_string(max_output_bytes_ >> 20) + " MB");
    }
  }

  // A reference only: the package must outlive the converter.
  const DocxPackage& package_;
  DocxStyles styles_;
  DocxNumbering numbering_;
  // Own the nodes that the note maps, the numbers and the queue refer to.
  pugi::xml_document footnotes_xml_, endnotes_xml_;
  NoteMap footnotes_, endnotes_;
  std::map<pugi::xml_node, int> note_numbers_;
  // In order of first reference, so the note numbered n is at index n - 1.
  std::vector<NoteReference> referenced_notes_;
  // For each numbering id, the last number given at each of the levels 0 to 8.
  std::map<std::string, std::array<int, kMaxListLevel + 1>> list_counters_;
  std::string text_;
  std::string pending_bookmarks_;  // anchors of bookmarks that start between blocks
  size_t output_bytes_ = 0;
  size_t max_output_bytes_;
  int depth_ = 0;
};

}  // namespace

// Uses a new converter for each call, since counters, note numbers and text build up in its
// members.
DocxContent convert_docx(const DocxPackage& package, size_t max_output_bytes) {
  return DocxConverter(package, max_output_bytes).convert();
}

}  // namespace pelio::text
