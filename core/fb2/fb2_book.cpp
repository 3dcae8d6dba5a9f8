/*
 * Reads a FictionBook into plain text, title, authors and cover. The bytes become UTF-8, HTML
 * entities become numeric references, and pugixml builds a tree whose depth is checked before the
 * recursive walks begin. Inline text is flattened by one helper that the body, title and author
 * code share, while BodyText adds the line breaks between blocks. The text fields are repaired to
 * valid UTF-8 at the end, and the cover is decoded from the binary element that the cover page
 * points to.
 */
#include "fb2/fb2_book.hpp"

#include <pugixml.hpp>

#include <string_view>
#include <utility>

#include "fb2/xml_encoding.hpp"
#include "library/data_url.hpp"
#include "text/text_decoding.hpp"
#include "util/utf.hpp"
#include "util/work_deadline.hpp"

namespace pelio::fb2 {
namespace {

// White space alone between inline elements ("<strong>One</strong>
// <emphasis>two</emphasis>") parts their words, so it is kept.
constexpr unsigned kParseOptions = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_doctype;

// HTML's named characters that FictionBook files carry though XML does not
// define them, as numeric references the parser knows.
constexpr std::pair<std::string_view, std::string_view> kHtmlEntities[] = {
    {"&nbsp;", "&#160;"}, {"&mdash;", "&#8212;"}, {"&ndash;", "&#8211;"}, {"&laquo;", "&#171;"},
    {"&raquo;", "&#187;"}, {"&hellip;", "&#8230;"}, {"&copy;", "&#169;"}, {"&shy;", "&#173;"}};

// A single pass from one '&' to the next, and replacements are not scanned again. In "&amp;nbsp;"
// the first '&' matches no name and is copied alone, and the rest follows unchanged, so an escaped
// ampersand keeps its meaning.
std::string with_html_entities_as_references(std::string xml) {
  if (xml.find('&') == std::string::npos) return xml;
  std::string out;
  out.reserve(xml.size());
  for (size_t at = 0; at < xml.size();) {
    const size_t amp = xml.find('&', at);
    out.append(xml, at, amp == std::string::npos ? std::string::npos : amp - at);
    if (amp == std::string::npos) break;
    const std::string_view rest = std::string_view(xml).substr(amp);
    at = amp + 1;
    bool replaced = false;
    for (const auto& [name, reference] : kHtmlEntities) {
      if (!rest.starts_with(name)) continue;
      out += reference;
      at = amp + name.size();
      replaced = true;
      break;
    }
    if (!replaced) out += '&';
  }
  return out;
}

std::string_view local_name(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool is(const pugi::xml_node& node, std::string_view name) { return local_name(node) == name; }

pugi::xml_node first_named(const pugi::xml_node& root, std::string_view name) {
  // Searches the descendants depth first, not `root` itself. A null root gives a null node, so
  // calls can be nested without checks between them.
  return root.find_node([name](const pugi::xml_node& node) { return is(node, name); });
}

std::string trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// `space` is shared by the whole recursion, so blanks on both sides of a tag count as one:
// "<strong>One </strong> <emphasis> two</emphasis>" gives "One two". Only the four ASCII blanks
// collapse; a no-break space is kept as text.
void append_collapsed(const pugi::xml_node& node, std::string& out, bool& space) {
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() == pugi::node_element) {
      util::check_work_deadline();
      if (!is(child, "binary")) append_collapsed(child, out, space);
      continue;
    }
    if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata) continue;
    for (const char c : std::string_view(child.value())) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        space = true;
        continue;
      }
      // A blank is written only once a further character follows, so neither leading nor trailing
      // blanks reach the output.
      if (space && !out.empty()) out.push_back(' ');
      space = false;
      out.push_back(c);
    }
  }
}

// The text of an element with inline markup flattened and white space
// collapsed, as the reader shows a paragraph.
std::string inline_text(const pugi::xml_node& node) {
  std::string out;
  bool space = false;
  append_collapsed(node, out, space);
  return out;
}

// Collects block text in out_, where each block writes its own line ends. Several body() calls
// append to the same text; take() moves it out, so it comes last.
class BodyText {
 public:
  void body(const pugi::xml_node& node) {
    for (const pugi::xml_node& child : node.children()) block(child, node);
  }
  std::string take() { return std::move(out_); }

 private:
  void block(const pugi::xml_node& node, const pugi::xml_node& parent) {
    if (node.type() != pugi::node_element) return;
    util::check_work_deadline();
    const std::string_view name = local_name(node);
    if (name == "binary" || name == "image" || name == "empty-line") return;
    // The parent decides: a title of a section or body becomes a heading, while one elsewhere, as
    // in a poem, falls through to the loop below and its p elements become plain paragraphs.
    if (name == "title" && (is(parent, "section") || is(parent, "body"))) return title(node);
    if (name == "p" || name == "subtitle" || name == "text-author") {
      paragraph(inline_text(node), "\n\n");
      return;
    }
    if (name == "stanza") return stanza(node);
    if (name == "table") return table(node);
    // Other elements act as containers and are descended into. Text placed directly in them is
    // dropped, because block() ignores nodes that are not elements.
    for (const pugi::xml_node& child : node.children()) block(child, node);
  }

  // Each child element with text is one line: two p elements "Part One" and "Dawn" add "\nPart
  // One\nDawn\n\n".
  void title(const pugi::xml_node& node) {
    std::string lines;
    for (const pugi::xml_node& line : node.children()) {
      const std::string text = trim(inline_text(line));
      if (!text.empty()) lines += (lines.empty() ? "" : "\n") + text;
    }
    // Bare text nodes have no children and so give nothing in the loop; a title written without p
    // elements is picked up here.
    if (lines.empty()) lines = trim(inline_text(node));
    if (lines.empty()) return;
    out_ += "\n" + lines + "\n\n";
  }

  void stanza(const pugi::xml_node& node) {
    bool any = false;
    for (const pugi::xml_node& child : node.children()) {
      if (is(child, "v")) {
        // `|=` does not short-circuit, so paragraph() runs for each verse. Verses "a" and "b" give
        // "a\nb\n", and the line end after the loop closes the stanza with an empty line.
        any |= paragraph(inline_text(child), "\n");
      } else if (child.type() == pugi::node_element) {
        block(child, node);
      }
    }
    if (any) out_ += "\n";
  }

  void table(const pugi::xml_node& node) {
    for (const pugi::xml_node& row : node.children()) {
      // Only rows directly under the table count. Cells "a" and "b" become the line "a\tb".
      if (!is(row, "tr")) continue;
      std::string cells;
      for (const pugi::xml_node& cell : row.children()) {
        if (!is(cell, "td") && !is(cell, "th")) continue;
        cells += (cells.empty() ? "" : "\t") + trim(inline_text(cell));
      }
      paragraph(cells, "\n");
    }
    out_ += "\n";
  }

  // Returns whether anything was written; blank text adds nothing, not even its line end.
  bool paragraph(const std::string& text, std::string_view end) {
    const std::string trimmed = trim(text);
    if (trimmed.empty()) return false;
    out_ += trimmed;
    out_ += end;
    return true;
  }

  std::string out_;
};

std::optional<std::string> book_title(const pugi::xml_node& root) {
  std::string title = trim(inline_text(first_named(root, "book-title")));
  if (title.empty()) {
    // The first title in document order may belong to a body or section. Only its first p is
    // tried, and if that is blank the book has no title.
    const pugi::xml_node heading = first_named(root, "title");
    for (const pugi::xml_node& child : heading.children()) {
      if (is(child, "p")) {
        title = trim(inline_text(child));
        break;
      }
    }
  }
  return title.empty() ? std::nullopt : std::optional(title);
}

std::optional<std::string> authors(const pugi::xml_node& root) {
  std::string joined;
  // Only direct children of title-info are taken, so authors named in other parts of the
  // description are not listed.
  for (const pugi::xml_node& author : first_named(root, "title-info").children()) {
    if (!is(author, "author")) continue;
    std::string name;
    for (const char* part : {"first-name", "middle-name", "last-name"}) {
      const std::string text = trim(inline_text(first_named(author, part)));
      if (!text.empty()) name += (name.empty() ? "" : " ") + text;
    }
    // The nickname serves only when none of the three name parts has text.
    if (name.empty()) name = trim(inline_text(first_named(author, "nickname")));
    if (!name.empty()) joined += (joined.empty() ? "" : ", ") + name;
  }
  return joined.empty() ? std::nullopt : std::optional(joined);
}

std::string href_of(const pugi::xml_node& image) {
  for (const pugi::xml_attribute& attribute : image.attributes()) {
    const std::string_view name = attribute.name();
    // Files bind the link namespace to different prefixes, so "href", "l:href" and "xlink:href"
    // are all accepted.
    if (name == "href" || name.ends_with(":href")) return attribute.value();
  }
  return {};
}

std::optional<std::string> cover_image(const pugi::xml_node& root) {
  const pugi::xml_node image = first_named(first_named(first_named(root, "title-info"), "coverpage"), "image");
  const std::string href = href_of(image);
  // The reference must point inside the file: "#cover.jpg" looks for the id "cover.jpg". A lone
  // "#" is refused, since its empty id would match a binary that has no id attribute.
  if (!href.starts_with("#") || href.size() < 2) return std::nullopt;
  const std::string id = href.substr(1);
  for (const pugi::xml_node& binary : root.children()) {
    if (!is(binary, "binary") || id != binary.attribute("id").value()) continue;
    std::string base64;
    // Base64 data is often wrapped over many lines, so blanks are removed before decoding.
    for (const char c : std::string_view(binary.text().get()))
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') base64.push_back(c);
    return library::base64_decode(base64);
  }
  return std::nullopt;
}

// The text is gathered by recursive walks, so a hostile depth is refused
// first, by pugixml's own (iterative) traversal.
class DepthCheck : public pugi::xml_tree_walker {
 public:
  // The document element has depth 0, so depths 0 to 1023 pass; a node at 1024 stops the walk and
  // makes traverse() return false.
  bool for_each(pugi::xml_node&) override { return depth() < kMaxFb2Nesting; }
};

std::optional<std::string> valid_utf8(std::optional<std::string> field) {
  if (field) *field = util::sanitize_utf8(*field);
  return field;
}

}  // namespace

Fb2Book load_fb2(std::string_view bytes) {
  // Conversion comes first because the entity names are searched as ASCII bytes. The parser is
  // then told the input is UTF-8, whatever encoding the XML declaration still names.
  const std::string utf8 = with_html_entities_as_references(xml_to_utf8(bytes));
  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_buffer(utf8.data(), utf8.size(), kParseOptions, pugi::encoding_utf8);
  if (!parsed) throw Fb2Error(std::string("the XML does not parse (") + parsed.description() + ")");
  DepthCheck depth;
  if (!document.traverse(depth))
    throw Fb2Error("the book is nested more than " + std::to_string(kMaxFb2Nesting) + " levels deep");
  const pugi::xml_node root = document.document_element();

  // The parser writes a numeric reference past U+10FFFF (&#x26666…;) as
  // bytes that are not UTF-8; what leaves here is repaired.
  Fb2Book book;
  book.title = valid_utf8(book_title(root));
  BodyText body;
  // A book may have several bodies, for instance one for notes; they are appended in file order.
  for (const pugi::xml_node& child : root.children())
    if (is(child, "body")) body.body(child);
  std::string text = (book.title ? *book.title + "\n\n" : "") + body.take();
  // With neither a title nor body text, the whole tree is walked instead, so paragraphs outside a
  // body, such as those in an annotation, can still supply the text.
  if (text::is_blank(text)) {
    BodyText everything;
    everything.body(root);
    text = everything.take();
  }
  // Trimming also removes the line break that a heading puts before itself when it opens the text.
  book.text = util::sanitize_utf8(trim(text));
  book.author = valid_utf8(authors(root));
  book.cover = cover_image(root);
  return book;
}

}  // namespace pelio::fb2
