/*
 * Renders Markdown to HTML and, alongside it, to the plain text that HTML shows. The source is
 * parsed into a tree, a first walk looks for raw HTML, and a second walk writes opening markup in
 * enter and closing markup in leave. The first walk has to finish before writing starts, because
 * the treatment of hiding tags and image sources depends on it. When raw HTML is present, the
 * whole result passes through sanitize_html, whose HTML and text replace the writer's own.
 */
#include "text/markdown_renderer.hpp"

#include <cctype>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

#include "text/gfm_parser.hpp"
#include "text/heading_ids.hpp"
#include "text/html_escape.hpp"
#include "text/html_sanitizer.hpp"
#include "text/url_policy.hpp"

#include <cmark-gfm-core-extensions.h>

namespace pelio::text {
namespace {

// The parse may hold this much memory; a document needing more is refused.
size_t parse_budget(size_t source_size, size_t max_output_bytes) {
  // The larger of two allowances, so a short source still gets room: with an output limit of 1 MB,
  // a 10 KB source may use 4 MB, while a 1 MB source may use 32 MB.
  return std::max(max_output_bytes * 4, source_size * 32);
}

// Percent-encodes what does not belong in a URL, as Markdown renderers do.
std::string encode_url(std::string_view url) {
  // '%' is kept, so a URL that is already encoded is not encoded twice: "a%20b" stays as it is,
  // and "a b" becomes "a%20b".
  static constexpr std::string_view kKept = "~-_.+!*(),%#@?=;:/$&";
  std::string out;
  out.reserve(url.size());
  // Bytes are taken as unsigned because std::isalnum is undefined for negative values; in the
  // default locale "ö" becomes "%C3%B6".
  for (unsigned char c : url) {
    if (std::isalnum(c) || kKept.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      char buffer[4];
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

// The view points into the node's own storage, so it must not outlive the parsed document. A node
// without a literal gives an empty view.
std::string_view literal(cmark_node* node) {
  const char* text = cmark_node_get_literal(node);
  return text ? std::string_view(text) : std::string_view();
}

std::string_view url_of(cmark_node* node) {
  const char* url = cmark_node_get_url(node);
  return url ? std::string_view(url) : std::string_view();
}

std::string_view title_of(cmark_node* node) {
  const char* title = cmark_node_get_title(node);
  return title ? std::string_view(title) : std::string_view();
}

// The lower-case name of the tag that starts at html[at] ('<'), with whether
// it is a closing tag; an empty name when no tag name follows.
std::pair<std::string, bool> tag_name_at(std::string_view html, size_t at) {
  size_t start = at + 1;
  const bool closing = start < html.size() && html[start] == '/';
  if (closing) ++start;
  size_t end = start;
  while (end < html.size() && std::isalnum(static_cast<unsigned char>(html[end]))) ++end;
  // "</Style >" gives "style" and true, while "<my-tag" gives no name because '-' follows "my". A
  // name that runs to the end of the input still counts.
  const bool ends_name = end == html.size() || std::isspace(static_cast<unsigned char>(html[end])) ||
                         html[end] == '>' || html[end] == '/';
  if (end == start || !ends_name) return {"", closing};
  std::string name(html.substr(start, end - start));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return {name, closing};
}

// Raw HTML blocks in document order. An element that would hide the rest of
// the document (<style>, <textarea> …) may open in a block only when a later
// block closes it; inside a paragraph such a tag is a mention in prose and
// is shown as text, the way GitHub's tag filter does.
class RawHtmlFilter {
 public:
  // Offsets run through all blocks as if they were joined: after a first block of 10 bytes, a
  // closing tag at 3 in the second is stored as 13. write_block has to see the same blocks in the
  // same order, or its offsets would no longer match these.
  void add_block(std::string_view html) {
    for (size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
      auto [name, closing] = tag_name_at(html, at);
      // A later closing tag overwrites an earlier one, so one comparison tells whether any close
      // follows a given opening tag.
      if (closing && hides_following_content(name)) last_close_[name] = seen_ + at;
    }
    seen_ += html.size();
  }

  void write_block(std::string& out, std::string_view html) {
    write(out, html, [&](const std::string& name, bool closing, size_t at) {
      if (closing) return true;
      const auto close = last_close_.find(name);
      // With the last "</style>" at 13, a "<style>" at 2 is kept and one at 20 is written as text.
      // The close may also stand in the same block as the opening tag.
      return close != last_close_.end() && close->second > written_ + at;
    });
    written_ += html.size();
  }

  static void write_inline(std::string& out, std::string_view html) {
    write(out, html, [](const std::string&, bool, size_t) { return false; });
  }

 private:
  template <typename Keep>
  static void write(std::string& out, std::string_view html, Keep keep) {
    for (size_t i = 0; i < html.size(); ++i) {
      if (html[i] != '<') {
        out += html[i];
        continue;
      }
      const auto [name, closing] = tag_name_at(html, i);
      // Escaping the '<' alone is enough to turn the tag into text; its remaining characters are
      // copied as they are.
      out += !name.empty() && hides_following_content(name) && !keep(name, closing, i) ? "&lt;" : "<";
    }
  }

  std::map<std::string, size_t> last_close_;  // hiding element -> offset of its last closing tag
  size_t seen_ = 0, written_ = 0;
};

// Holds the state of one document. render moves the results out of the members and the counters
// are not reset, so each document needs a new writer.
class MarkdownWriter {
 public:
  MarkdownWriter(size_t max_output_bytes, const MarkdownImageResolver& resolve_image)
      : max_output_bytes_(max_output_bytes), resolve_image_(resolve_image) {}

  RenderedMarkdown render(std::string_view source) {
    // Owns the tree that both walks, the literals and the table alignments point into, so it has
    // to live until writing ends.
    const GfmDocument document(source, parse_budget(source.size(), max_output_bytes_));
    survey(document.root());
    html_.reserve(source.size() + source.size() / 4);
    text_.reserve(source.size());
    cmark_iter* iter = cmark_iter_new(document.root());
    const std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> owned(iter, &cmark_iter_free);
    // Containers give an enter and an exit event, but leaves such as text, code and raw HTML give
    // only an enter, so enter must write those completely.
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
      cmark_node* node = cmark_iter_get_node(iter);
      if (event == CMARK_EVENT_ENTER) enter(node, iter);
      else leave(node);
      // Checked after each event, so the output may pass the limit by what one node writes before
      // the walk stops. The size is that of the HTML before sanitising.
      if (html_.size() > max_output_bytes_) {
        throw std::runtime_error("the document is too large to show: it converts to more than " +
                                 std::to_string(max_output_bytes_ >> 20) + " MB");
      }
    }
    if (!has_raw_html_) return {std::move(html_), std::move(text_), std::move(headings_)};
    SanitizeOptions options;
    if (resolve_image_) options.resolve_image = resolve_image_;
    // The writer's own markup goes through as well, because a raw tag can open in one block and
    // close in another, with Markdown content in between.
    SanitizedHtml clean = sanitize_html(html_, options);
    // The headings stay those of the Markdown syntax; the sanitiser's list, which takes in raw h1
    // to h6 elements too, is not used.
    return {std::move(clean.html), std::move(clean.text), std::move(headings_)};
  }

 private:
  // What the whole tree holds that the writing depends on: raw HTML (the
  // result is sanitised, and hiding elements must know where they close).
  void survey(cmark_node* root) {
    cmark_iter* iter = cmark_iter_new(root);
    const std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> owned(iter, &cmark_iter_free);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
      if (event != CMARK_EVENT_ENTER) continue;
      cmark_node* node = cmark_iter_get_node(iter);
      const cmark_node_type type = cmark_node_get_type(node);
      if (type == CMARK_NODE_HTML_BLOCK) raw_html_.add_block(literal(node));
      if (type == CMARK_NODE_HTML_BLOCK || type == CMARK_NODE_HTML_INLINE) has_raw_html_ = true;
    }
  }

  // Structural markup together with the line breaks it places between blocks
  // (they are text nodes of the page, so they belong to the text too).
  void markup(std::string_view html, bool newline = false) {
    // Tags go to html_ alone, while the line break goes to both strings. Anything visible passed
    // in here as markup would be missing from the text.
    html_ += html;
    if (newline) {
      html_ += '\n';
      text_ += '\n';
    }
  }

  // A line break before a block, unless one is already there.
  void line() {
    // Looks at html_, so a break is also added right after an opening tag such as "<li>", and none
    // is added at the start of the document.
    if (!html_.empty() && html_.back() != '\n') markup("", true);
  }

  void content(std::string_view text) {
    // The two strings differ only in escaping: "a<b" adds "a&lt;b" to the HTML and "a<b" to the
    // text.
    append_html_escaped(html_, text, false);
    text_ += text;
  }

  void attribute(std::string_view name, std::string_view value) {
    html_ += ' ';
    html_ += name;
    html_ += "=\"";
    // Only the value is escaped. The name is written as given, so it has to be a fixed attribute
    // name and not document text.
    append_html_escaped(html_, value);
    html_ += '"';
  }

  // The text of a node's inline content: an image's description, a
  // heading's name. Raw HTML counts only in descriptions (as written).
  static std::string plain_text(cmark_node* node, bool with_raw_html) {
    // Walks the subtree with an iterator of its own, which leaves the main walk where it was.
    // Emphasis and links add only their inner text, and a line break becomes a space, so words on
    // two lines do not run together.
    std::string out;
    cmark_iter* iter = cmark_iter_new(node);
    const std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> owned(iter, &cmark_iter_free);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
      if (event != CMARK_EVENT_ENTER) continue;
      cmark_node* child = cmark_iter_get_node(iter);
      switch (cmark_node_get_type(child)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE: out += literal(child); break;
        case CMARK_NODE_HTML_INLINE:
          if (with_raw_html) out += literal(child);
          break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK: out += ' '; break;
        default: break;
      }
    }
    return out;
  }

  static std::string local_tooltip(const std::string& url, std::string_view title) {
    std::string tooltip = "Local file (not opened from here): " + url;
    // For the title "Notes" and the target "a.md" this gives "Notes — Local file (not opened from
    // here): a.md".
    if (!title.empty()) tooltip = std::string(title) + " \u2014 " + tooltip;
    return tooltip;
  }

  // A link to a file next to the document cannot be followed from here: its
  // text stays, with the target as a tooltip.
  void open_link(cmark_node* node) {
    const std::string url = normalize_url(url_of(node));
    // A fragment such as "#intro" points into this document, so it is kept apart from relative
    // file paths.
    const bool local = !url.starts_with('#') && is_relative_path(url);
    // Recorded before either return, since close_link takes one entry per link to choose between
    // "</span>" and "</a>".
    open_links_.push_back(local);
    if (local) {
      html_ += "<span class=\"doc-local-link\"";
      attribute("title", local_tooltip(url, title_of(node)));
      html_ += '>';
      return;
    }
    html_ += "<a";
    // A link that is not allowed keeps its "<a>" without an href, so its text still shows and the
    // closing tag still matches. A fragment gets the same document_id treatment as heading ids,
    // which lets "#intro" reach its heading; a lone "#" is left alone.
    if (is_allowed_link(url))
      attribute("href", encode_url(url.starts_with('#') && url.size() > 1 ? "#" + document_id(url.substr(1)) : url));
    if (!title_of(node).empty()) attribute("title", title_of(node));
    html_ += '>';
  }

  void close_link() {
    if (open_links_.empty()) return;
    markup(open_links_.back() ? "</span>" : "</a>");
    open_links_.pop_back();
  }

  void image(cmark_node* node) {
    const std::string url = normalize_url(url_of(node));
    const std::string alt = plain_text(node, true);
    const bool local = !url.starts_with('#') && is_relative_path(url);
    // Stays empty for a source that is neither a local path nor an inline image; the "<img>" is
    // then written with its description and no src.
    std::optional<std::string> source;
    if (local) {
      // The resolver is asked even when the sanitiser will resolve the source again, because its
      // answer decides here between an image and the text that stands in for one.
      const std::optional<std::string> resolved = resolve_image_ ? resolve_image_(encode_url(url)) : std::nullopt;
      if (!resolved) return local_image(url, alt, title_of(node));
      // The sanitiser resolves the sources of the raw HTML and of this alike.
      source = has_raw_html_ ? encode_url(url) : *resolved;
    } else if (is_inline_image(url)) {
      source = encode_url(url);
    }
    html_ += "<img";
    if (source) attribute("src", *source);
    attribute("alt", alt);
    if (!title_of(node).empty()) attribute("title", title_of(node));
    html_ += '>';
  }

  // A picture next to the document that is not shown: its description (or
  // its file name) stands in its place, with the path as a tooltip.
  void local_image(const std::string& url, std::string alt, std::string_view title) {
    html_ += "<span class=\"doc-local-image\"";
    attribute("title", local_tooltip(url, title));
    html_ += '>';
    // "img/a.png" gives "[a.png]". Without a slash, find_last_of returns npos and adding 1 wraps
    // round to 0, so the whole URL is used.
    if (alt.empty()) alt = "[" + url.substr(url.find_last_of('/') + 1) + "]";
    content(alt);
    html_ += "</span>";
  }

  void heading(cmark_node* node) {
    const int level = cmark_node_get_heading_level(node);
    // Raw HTML is left out, so "A <b>x</b>" is named "A x". A heading made only of raw tags gets
    // an empty text, which markdown_chapters passes over.
    MarkdownHeading entry{level, plain_text(node, false), document_id(ids_.next(plain_text(node, false)))};
    line();
    html_ += "<h" + std::to_string(level);
    attribute("id", entry.id);
    html_ += '>';
    headings_.push_back(std::move(entry));
  }

  void code_block(cmark_node* node) {
    line();
    html_ += "<pre><code";
    const char* info = cmark_node_get_fence_info(node);
    // Only the first word names the language: "cpp title=x" gives "cpp". Without a space, find
    // returns npos and substr keeps the whole string.
    const std::string_view lang = info ? std::string_view(info).substr(0, std::string_view(info).find(' ')) : "";
    if (!lang.empty()) attribute("class", document_classes("language-" + std::string(lang)));
    html_ += '>';
    content(literal(node));
    markup("</code></pre>", true);
  }

  void list(cmark_node* node) {
    line();
    if (cmark_node_get_list_type(node) != CMARK_ORDERED_LIST) return markup("<ul>", true);
    const int start = cmark_node_get_list_start(node);
    // The start attribute is written only when the number differs from 1, the default in HTML.
    markup(start == 1 ? "<ol>" : "<ol start=\"" + std::to_string(start) + "\">", true);
  }

  void item(cmark_node* node) {
    line();
    // Task list items come from an extension that gives them a type name of its own, so they are
    // told apart by name although they arrive as ordinary items.
    if (node_type_name(node) != "tasklist") return markup("<li>");
    markup(cmark_gfm_extensions_get_tasklist_item_checked(node)
               ? "<li class=\"doc-task-list-item\"><input type=\"checkbox\" disabled checked>"
               : "<li class=\"doc-task-list-item\"><input type=\"checkbox\" disabled>");
    // Written as content so that the space after the checkbox is in the text as well.
    content(" ");
  }

  // Paragraphs of a tight list's items carry no <p> of their own.
  static bool in_tight_list(cmark_node* paragraph) {
    // Only a paragraph directly inside an item counts; one in a block quote within the item keeps
    // its "<p>". Both enter and leave ask this function, which keeps opening and closing tags
    // paired.
    cmark_node* item = cmark_node_parent(paragraph);
    cmark_node* list = item ? cmark_node_parent(item) : nullptr;
    return list && cmark_node_get_type(list) == CMARK_NODE_LIST && cmark_node_get_list_tight(list);
  }

  void table(cmark_node* node) {
    line();
    markup("<table>", true);
    alignments_ = cmark_gfm_extensions_get_table_alignments(node);
    columns_ = cmark_gfm_extensions_get_table_columns(node);
    // Cleared for each table; otherwise a second table would start its rows without a "<tbody>".
    table_body_open_ = false;
  }

  void table_row(bool header) {
    if (header) markup("<thead>", true);
    // The body opens at its first row, so a table with only a header gets no "<tbody>", and leave
    // uses the same flag to decide whether to close one.
    if (!header && !table_body_open_) {
      markup("<tbody>", true);
      table_body_open_ = true;
    }
    markup("<tr>", true);
    in_header_row_ = header;
    cell_index_ = 0;
  }

  void table_cell() {
    html_ += in_header_row_ ? "<th" : "<td";
    // A cell beyond the known columns, or one in a column without alignment, gets 0 and so no
    // align attribute.
    const uint8_t align = alignments_ && cell_index_ < columns_ ? alignments_[cell_index_] : 0;
    ++cell_index_;
    if (align == 'l') attribute("align", "left");
    if (align == 'c') attribute("align", "center");
    if (align == 'r') attribute("align", "right");
    html_ += '>';
  }

  void footnote_reference(cmark_node* node) {
    const std::string number(literal(node));
    // The count starts at 0 for a new number, so the first use of footnote 1 gets the id "fnref-1"
    // and the second "fnref-1-2". footnote_backlinks builds its targets by the same rule, so the
    // two must change together.
    const int use = ++footnote_uses_[number];
    const std::string id = "fnref-" + number + (use > 1 ? "-" + std::to_string(use) : "");
    html_ += "<sup class=\"doc-footnote-ref\"><a";
    attribute("href", "#" + document_id("fn-" + number));
    attribute("id", document_id(id));
    html_ += '>';
    content(number);
    html_ += "</a></sup>";
  }

  void footnote_definition() {
    // The first definition opens the section, and it closes only when the document node is left.
    // Any block written after a definition would therefore land inside the footnote list.
    if (footnotes_written_ == 0) {
      line();
      markup("<section class=\"doc-footnotes\">", true);
      markup("<ol>", true);
    }
    // Definitions are numbered by counting them, so links match only while they arrive in the
    // order of the numbers that the references carry.
    const std::string number = std::to_string(++footnotes_written_);
    line();
    html_ += "<li";
    attribute("id", document_id("fn-" + number));
    markup(">", true);
  }

  // The links back to each place that cites the current footnote.
  void footnote_backlinks() {
    const std::string number = std::to_string(footnotes_written_);
    const int uses = footnote_uses_[number];
    for (int use = 1; use <= uses; ++use) {
      const std::string name = number + (use > 1 ? "-" + std::to_string(use) : "");
      content(" ");
      html_ += "<a";
      attribute("href", "#" + document_id("fnref-" + name));
      attribute("class", "doc-footnote-backref");
      attribute("title", "Back to reference " + name);
      html_ += '>';
      content("\u21A9");
      if (use > 1) {
        html_ += "<sup>";
        content(std::to_string(use));
        html_ += "</sup>";
      }
      html_ += "</a>";
    }
  }

  // Picks the last paragraph directly under a definition, so that the links back sit at the end of
  // its text, inside the same "<p>".
  static bool ends_footnote(cmark_node* paragraph) {
    cmark_node* parent = cmark_node_parent(paragraph);
    return parent && cmark_node_get_type(parent) == CMARK_NODE_FOOTNOTE_DEFINITION && !cmark_node_next(paragraph);
  }

  void enter(cmark_node* node, cmark_iter* iter) {
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_BLOCK_QUOTE: line(); markup("<blockquote>", true); return;
      case CMARK_NODE_LIST: return list(node);
      case CMARK_NODE_ITEM: return item(node);
      case CMARK_NODE_CODE_BLOCK: return code_block(node);
      // The raw HTML is not added to text_. That does no harm, because its presence means the text
      // is taken from the sanitiser.
      case CMARK_NODE_HTML_BLOCK: line(); raw_html_.write_block(html_, literal(node)); line(); return;
      case CMARK_NODE_PARAGRAPH: if (!in_tight_list(node)) { line(); markup("<p>"); } return;
      case CMARK_NODE_HEADING: return heading(node);
      case CMARK_NODE_THEMATIC_BREAK: line(); markup("<hr>", true); return;
      case CMARK_NODE_FOOTNOTE_DEFINITION: return footnote_definition();
      case CMARK_NODE_TEXT: return content(literal(node));
      case CMARK_NODE_SOFTBREAK: return markup("", true);
      case CMARK_NODE_LINEBREAK: return markup("<br>", true);
      case CMARK_NODE_CODE: markup("<code>"); content(literal(node)); markup("</code>"); return;
      case CMARK_NODE_HTML_INLINE: return RawHtmlFilter::write_inline(html_, literal(node));
      case CMARK_NODE_EMPH: return markup("<em>");
      case CMARK_NODE_STRONG: return markup("<strong>");
      case CMARK_NODE_LINK: return open_link(node);
      case CMARK_NODE_IMAGE:
        image(node);
        return cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);  // its content was its description
      case CMARK_NODE_FOOTNOTE_REFERENCE: return footnote_reference(node);
      default: break;
    }
    // Node types added by extensions get their values at run time, so they cannot be switch cases
    // and are compared by name.
    const std::string_view name = node_type_name(node);
    if (name == "table") table(node);
    else if (name == "table_header") table_row(true);
    else if (name == "table_row") table_row(false);
    else if (name == "table_cell") table_cell();
    else if (name == "strikethrough") markup("<del>");
  }

  void leave(cmark_node* node) {
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_DOCUMENT:
        if (footnotes_written_ > 0) {
          markup("</ol>", true);
          markup("</section>", true);
        }
        return;
      case CMARK_NODE_BLOCK_QUOTE: line(); markup("</blockquote>", true); return;
      case CMARK_NODE_LIST:
        return markup(cmark_node_get_list_type(node) == CMARK_ORDERED_LIST ? "</ol>" : "</ul>", true);
      case CMARK_NODE_ITEM: return markup("</li>", true);
      case CMARK_NODE_PARAGRAPH:
        // Has to come before "</p>" so that the links stay within the paragraph.
        if (ends_footnote(node)) footnote_backlinks();
        if (!in_tight_list(node)) markup("</p>", true);
        return;
      case CMARK_NODE_HEADING: return markup("</h" + std::to_string(cmark_node_get_heading_level(node)) + ">", true);
      case CMARK_NODE_FOOTNOTE_DEFINITION: {
        cmark_node* last = cmark_node_last_child(node);
        // A closing paragraph has already written the links through ends_footnote. This covers a
        // definition that ends in something else, such as a list or code block, or that is empty,
        // so the links are written once in each case.
        if (!last || cmark_node_get_type(last) != CMARK_NODE_PARAGRAPH) footnote_backlinks();
        line();
        return markup("</li>", true);
      }
      case CMARK_NODE_EMPH: return markup("</em>");
      case CMARK_NODE_STRONG: return markup("</strong>");
      case CMARK_NODE_LINK: return close_link();
      default: break;
    }
    const std::string_view name = node_type_name(node);
    if (name == "table") {
      if (table_body_open_) markup("</tbody>", true);
      markup("</table>", true);
    } else if (name == "table_header") {
      markup("</tr>", true);
      markup("</thead>", true);
    } else if (name == "table_row") {
      markup("</tr>", true);
    } else if (name == "table_cell") {
      // The flag still holds what table_row set for the current row, so the closing tag matches
      // the one table_cell opened.
      markup(in_header_row_ ? "</th>" : "</td>", true);
    } else if (name == "strikethrough") {
      markup("</del>");
    }
  }

  // Without raw HTML, text_ has to equal the text content of html_, because chapter offsets are
  // counted in it. New output must therefore add its visible characters and line breaks to both.
  std::string html_, text_;
  std::vector<MarkdownHeading> headings_;
  HeadingIds ids_;
  RawHtmlFilter raw_html_;
  bool has_raw_html_ = false;
  std::vector<bool> open_links_;  // per open link: written as a local-file span
  // The table being written.
  const uint8_t* alignments_ = nullptr;
  uint16_t columns_ = 0, cell_index_ = 0;
  bool table_body_open_ = false, in_header_row_ = false;
  // Footnotes: uses of each number so far, definitions written so far.
  std::map<std::string, int> footnote_uses_;
  int footnotes_written_ = 0;
  size_t max_output_bytes_;
  // Held by reference, so the resolver has to outlive the writer; render_markdown ensures this by
  // using the writer within a single expression.
  const MarkdownImageResolver& resolve_image_;
};

}  // namespace

RenderedMarkdown render_markdown(std::string_view utf8, size_t max_output_bytes,
                                 const MarkdownImageResolver& resolve_image) {
  return MarkdownWriter(max_output_bytes, resolve_image).render(utf8);
}

}  // namespace pelio::text
