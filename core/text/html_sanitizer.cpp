#include "text/html_sanitizer.hpp"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "text/js_text.hpp"
#include "text/style_filter.hpp"
#include "text/url_policy.hpp"
#include "util/utf.hpp"
#include "util/ascii.hpp"
#include "util/gumbo_tree.hpp"
#include "util/html_nesting.hpp"
#include "text/html_escape.hpp"
#include "text/implied_end_tags.hpp"

namespace pelio::text {
namespace {

// ---- parsing ---------------------------------------------------------------

util::GumboTree parse(std::string_view html) {
  // Gumbo's time grows with the square of the nesting depth: a megabyte of
  // unclosed tags would keep it busy for minutes.
  if (util::html_nesting_exceeds(html))
    throw std::runtime_error("the document's markup is nested more than " + std::to_string(util::kMaxHtmlNesting) +
                             " levels deep");
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;  // we never read them; recording them is slow
  util::GumboTree tree = util::parse_html(options, html);
  if (!tree) throw std::runtime_error("the HTML could not be parsed");
  return tree;
}

// An unknown element's name as the tokenizer read it: up to a tab, line
// feed, form feed, blank, "/" or ">". (gumbo_tag_from_original_text also
// stops at a vertical tab, which would turn "<tr\v>" into a <tr>.)
std::string element_name(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  std::string_view tag(element.original_tag.data, element.original_tag.length);
  if (!tag.starts_with('<')) return {};
  tag.remove_prefix(1);
  tag = tag.substr(0, tag.find_first_of("\t\n\f\r />"));
  return util::ascii_lower(tag);
}

// Gumbo writes a numeric reference past 2^31 ("&#3333333129;") as a byte
// that is not UTF-8. Returns `text`, or its repair kept in `storage`.
std::string_view as_utf8(std::string_view text, std::string& storage) {
  if (util::is_valid_utf8(text)) return text;
  storage = util::sanitize_utf8(text);
  return storage;
}

// ---- policy ----------------------------------------------------------------

enum class Action { Keep, Unwrap, Drop };

const std::unordered_set<std::string_view>& kept_html_elements() {
  static const std::unordered_set<std::string_view> names = {
      "a",      "abbr",   "address", "article", "aside",      "b",      "bdi",     "bdo",     "big",
      "blockquote", "br", "caption", "center",  "cite",       "code",   "col",     "colgroup", "dd",
      "del",    "details", "dfn",    "div",     "dl",         "dt",     "em",      "figcaption", "figure",
      "font",   "footer", "h1",      "h2",      "h3",         "h4",     "h5",      "h6",      "header",
      "hgroup", "hr",     "i",       "img",     "ins",        "kbd",    "li",      "main",    "mark",
      "nav",    "ol",     "p",       "pre",     "q",          "rp",     "rt",      "ruby",    "s",
      "samp",   "section", "small",  "span",    "strike",     "strong", "sub",     "summary", "sup",
      "table",  "tbody",  "td",      "tfoot",   "th",         "thead",  "time",    "tr",      "tt",
      "u",      "ul",     "var",     "wbr"};
  return names;
}

// Removed together with everything inside them.
const std::unordered_set<std::string_view>& dropped_html_elements() {
  static const std::unordered_set<std::string_view> names = {
      "script", "style",  "template", "noscript", "iframe", "frame",   "frameset", "noframes", "object",
      "embed",  "applet", "param",    "base",     "meta",   "link",    "title",    "head",     "select",
      "option", "optgroup", "datalist", "audio",  "video",  "source",  "track",    "canvas",   "map",
      "area",   "progress", "meter",  "dialog",   "portal", "noembed", "image"};
  return names;
}

// SVG elements that only draw; lower-case name -> name as written in SVG.
const std::unordered_map<std::string_view, std::string_view>& kept_svg_elements() {
  static const std::unordered_map<std::string_view, std::string_view> names = {
      {"svg", "svg"},         {"g", "g"},           {"path", "path"},         {"rect", "rect"},
      {"circle", "circle"},   {"ellipse", "ellipse"}, {"line", "line"},       {"polyline", "polyline"},
      {"polygon", "polygon"}, {"text", "text"},     {"tspan", "tspan"},       {"defs", "defs"},
      {"lineargradient", "linearGradient"}, {"radialgradient", "radialGradient"}, {"stop", "stop"},
      {"image", "image"}};
  return names;
}

const std::unordered_map<std::string_view, std::string_view>& kept_svg_attributes() {
  static const std::unordered_map<std::string_view, std::string_view> names = {
      {"viewbox", "viewBox"}, {"preserveaspectratio", "preserveAspectRatio"}, {"width", "width"},
      {"height", "height"}, {"x", "x"}, {"y", "y"}, {"x1", "x1"}, {"y1", "y1"}, {"x2", "x2"}, {"y2", "y2"},
      {"cx", "cx"}, {"cy", "cy"}, {"r", "r"}, {"rx", "rx"}, {"ry", "ry"}, {"dx", "dx"}, {"dy", "dy"},
      {"d", "d"}, {"points", "points"}, {"fill", "fill"}, {"fill-opacity", "fill-opacity"},
      {"fill-rule", "fill-rule"}, {"stroke", "stroke"}, {"stroke-width", "stroke-width"},
      {"stroke-opacity", "stroke-opacity"}, {"stroke-linecap", "stroke-linecap"},
      {"stroke-linejoin", "stroke-linejoin"}, {"stroke-dasharray", "stroke-dasharray"},
      {"transform", "transform"}, {"opacity", "opacity"}, {"offset", "offset"}, {"stop-color", "stop-color"},
      {"stop-opacity", "stop-opacity"}, {"gradientunits", "gradientUnits"},
      {"gradienttransform", "gradientTransform"}, {"font-size", "font-size"}, {"font-family", "font-family"},
      {"font-weight", "font-weight"}, {"text-anchor", "text-anchor"}};
  return names;
}

const std::unordered_set<std::string_view> kGlobalAttributes = {"title", "lang", "dir", "align"};

// A paint value whose references to the document's own fragments
// ("url(#shade)") follow the document's ids into their namespace.
std::string with_document_fragments(std::string_view value) {
  const std::string lowered = util::ascii_lower(value);
  std::string out;
  size_t copied = 0;
  for (size_t at = lowered.find("url("); at != std::string::npos; at = lowered.find("url(", at + 4)) {
    size_t p = at + 4;
    while (p < value.size() && (value[p] == ' ' || value[p] == '"' || value[p] == '\'')) ++p;
    if (p >= value.size() || value[p] != '#' || value.substr(p + 1).starts_with(kDocumentNamePrefix)) continue;
    out.append(value.substr(copied, p + 1 - copied));
    out += kDocumentNamePrefix;
    copied = p + 1;
  }
  out.append(value.substr(copied));
  return out;
}

const std::unordered_map<std::string_view, std::unordered_set<std::string_view>>& element_attributes() {
  static const std::unordered_map<std::string_view, std::unordered_set<std::string_view>> attributes = {
      {"img", {"alt", "width", "height"}},
      {"ol", {"start", "type", "reversed"}},
      {"ul", {"type"}},
      {"li", {"value"}},
      {"td", {"colspan", "rowspan", "width", "height", "valign"}},
      {"th", {"colspan", "rowspan", "width", "height", "valign", "scope"}},
      {"tr", {"valign"}},
      {"col", {"span", "width"}},
      {"colgroup", {"span", "width"}},
      {"table", {"border", "cellpadding", "cellspacing", "width", "summary"}},
      {"font", {"color", "face", "size"}},
      {"time", {"datetime"}},
      {"del", {"datetime"}},
      {"ins", {"datetime"}},
      {"details", {"open"}}};
  return attributes;
}

const GumboAttribute* find_attribute(const GumboElement& element, const char* name) {
  return gumbo_get_attribute(&element.attributes, name);
}

// Elements that stand as blocks of their own: where one begins or ends, the
// reader sees a new line, so the text gets one too.
bool parts_lines(std::string_view name) {
  static const std::unordered_set<std::string_view> names = {
      "address", "article", "aside",  "blockquote", "br",     "caption", "center", "dd",     "details",
      "div",     "dl",      "dt",     "figcaption", "figure", "footer",  "h1",     "h2",     "h3",
      "h4",      "h5",      "h6",     "header",     "hgroup", "hr",      "li",     "main",   "nav",
      "ol",      "p",       "pre",    "section",    "summary", "table",  "tbody",  "td",     "tfoot",
      "th",      "thead",   "tr",     "ul"};
  return names.contains(name);
}

bool is_void(std::string_view name) {
  return name == "br" || name == "hr" || name == "img" || name == "col" || name == "wbr" || name == "input";
}

// ---- serialisation ---------------------------------------------------------

class Sanitizer {
 public:
  Sanitizer(const SanitizeOptions& options, SanitizedHtml& result) : options_(options), r_(result) {}

  // Iterative, so that no nesting depth can exhaust the stack.
  void serialize_children_of(const GumboNode* parent) {
    push_frame({&parent->v.element.children, 0, {}, 0, 0});
    while (!frames_.empty()) {
      Frame& top = frames_.back();
      if (top.next == top.children->length) {
        pop_frame();
        continue;
      }
      const auto* node = static_cast<const GumboNode*>(top.children->data[top.next++]);
      if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
        std::string repaired;
        const std::string_view text = as_utf8(node->v.text.text, repaired);
        // Blanks before anything else would be dropped by the next parse of the output.
        std::string_view shown = text;
        if (r_.html.empty()) shown.remove_prefix(std::min(text.find_first_not_of(" \t\n\f\r"), text.size()));
        // The parser drops a newline right after <pre>; one that reached the
        // text needs a second to survive the page's own parse.
        if (r_.html.size() == pre_content_start_ && shown.starts_with('\n')) r_.html += '\n';
        append_html_escaped(r_.html, shown, false);
        append_text(text);
        continue;
      }
      if (node->type != GUMBO_NODE_ELEMENT) continue;  // comments, templates
      Frame frame{&node->v.element.children, 0, {}, 0, 0};
      const Action action = open_element(node->v.element, frame);
      if (action == Action::Drop) continue;
      if (action == Action::Keep && frame.close.empty()) continue;  // void element, already complete
      push_frame(std::move(frame));
    }
  }

 private:
  // An element whose children are being written.
  struct Frame {
    const GumboVector* children;
    unsigned next;
    std::string close;  // tag to close; empty for unwrapped elements
    int heading_level;
    size_t heading_text_start;
    bool svg = false;
    bool parts_lines = false;  // a kept block: where it ends, the line of text ends
  };

  // Text read on from two blocks must not run together ("one" "two" ->
  // "onetwo"): at a block boundary the line of text ends. The line break is
  // written before the next visible text, unless the document's own white
  // space brings one first, so markup laid out on lines gains nothing.
  void end_text_line() { line_break_due_ = !r_.text.empty() && r_.text.back() != '\n'; }

  void write_due_line_break() {
    if (line_break_due_) r_.text += '\n';
    line_break_due_ = false;
  }

  void append_text(std::string_view text) {
    if (line_break_due_) {
      const size_t visible = text.find_first_not_of(" \t\n\f\r");
      if (text.substr(0, visible).find_first_of("\n\r") != std::string_view::npos) line_break_due_ = false;
      else if (visible != std::string_view::npos) write_due_line_break();
    }
    r_.text += text;
  }

  Action open_element(const GumboElement& element, Frame& frame) {
    const std::string name = element_name(element);
    switch (element.tag_namespace) {
      case GUMBO_NAMESPACE_SVG: return open_svg(element, name, frame);
      case GUMBO_NAMESPACE_MATHML: return Action::Unwrap;
      default: return open_html(element, name, frame);
    }
  }

  Action open_html(const GumboElement& element, const std::string& name, Frame& frame) {
    // Only an integration point (dropped here) or an old parser's quirk puts
    // HTML inside SVG; written there, the page's parser would end the SVG at it.
    if (open_svg_elements_ > 0) return Action::Drop;
    if (name == "input") return open_checkbox(element);
    if (dropped_html_elements().contains(name)) return Action::Drop;
    if (!kept_html_elements().contains(name)) return Action::Unwrap;
    const bool heading = name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
    // A heading reaches inside another only through an element dropped here;
    // written nested, the page's parser would close the outer one at it.
    if (heading && open_headings_ > 0) return Action::Unwrap;
    close_elements_implied_by(name);
    if (parts_lines(name)) {
      end_text_line();
      frame.parts_lines = true;
    }
    begin_tag(name);
    write_html_attributes(element, name);
    end_tag(name, frame);
    if (heading) {
      write_due_line_break();
      ++open_headings_;
      frame.heading_level = name[1] - '0';
      frame.heading_text_start = r_.text.size();
    }
    if (name == "pre") pre_content_start_ = r_.html.size();
    return Action::Keep;
  }

  // Only the read-only check boxes of task lists survive; no other control.
  Action open_checkbox(const GumboElement& element) {
    const GumboAttribute* type = find_attribute(element, "type");
    if (!type || util::ascii_lower(type->value) != "checkbox") return Action::Drop;
    begin_tag("input");
    r_.html += " type=\"checkbox\" disabled";
    if (find_attribute(element, "checked")) r_.html += " checked";
    r_.html += '>';
    note_void_block();
    return Action::Keep;
  }

  Action open_svg(const GumboElement& element, const std::string& name, Frame& frame) {
    if (name == "a") return Action::Unwrap;
    const auto it = kept_svg_elements().find(name);
    if (it == kept_svg_elements().end()) return Action::Drop;
    const std::string svg_name(it->second);
    begin_tag(svg_name);
    // SVG reads href before xlink:href; both are written as href, so only one may be.
    // (gumbo names both "href" and tells them apart by namespace.)
    const auto plain_href = [](const void* data) { return is_plain_href(*static_cast<const GumboAttribute*>(data)); };
    const bool has_href =
        std::any_of(element.attributes.data, element.attributes.data + element.attributes.length, plain_href);
    for (unsigned i = 0; i < element.attributes.length; ++i) {
      const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
      const std::string attr = util::ascii_lower(attribute->name);
      if (has_href && (attr == "href" || attr == "xlink:href") && !is_plain_href(*attribute)) continue;
      std::string repaired;
      write_svg_attribute(svg_name, attr, as_utf8(attribute->value, repaired));
    }
    end_tag(svg_name, frame);
    if (!frame.close.empty()) {
      frame.svg = true;
      ++open_svg_elements_;
    }
    return Action::Keep;
  }

  static bool is_plain_href(const GumboAttribute& attribute) {
    return attribute.attr_namespace == GUMBO_ATTR_NAMESPACE_NONE && util::ascii_lower(attribute.name) == "href";
  }

  void write_svg_attribute(const std::string& element, const std::string& name, std::string_view value) {
    if (name == "style") return write_style(value);
    if (name == "id" || name == "class") return write_document_name(name, value);
    if (element == "image" && (name == "href" || name == "xlink:href")) {
      const std::string url = normalize_url(value);
      if (is_inline_image(url)) write_attribute("href", url);
      return;
    }
    const auto it = kept_svg_attributes().find(name);
    if (it == kept_svg_attributes().end() || !is_safe_paint_value(value)) return;
    write_attribute(it->second, with_document_fragments(value));
  }

  // Ids and class names are the document's own: renamed into its namespace,
  // they can never match the page's.
  void write_document_name(const std::string& name, std::string_view value) {
    if (name == "id" && !value.empty()) write_attribute("id", document_id(value));
    if (name != "class") return;
    const std::string classes = document_classes(value);
    if (!classes.empty()) write_attribute("class", classes);
  }

  void write_html_attributes(const GumboElement& element, const std::string& name) {
    const auto& specific = element_attributes();
    const auto own = specific.find(name);
    for (unsigned i = 0; i < element.attributes.length; ++i) {
      const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
      const std::string attr = util::ascii_lower(attribute->name);
      std::string repaired;
      const std::string_view value = as_utf8(attribute->value, repaired);
      if (attr == "id" || attr == "class") {
        write_document_name(attr, value);
      } else if (attr == "style") {
        write_style(value);
      } else if (attr == "href" && name == "a") {
        write_link(value);
      } else if (attr == "src" && name == "img") {
        write_image_source(value);
      } else if (kGlobalAttributes.contains(attr) || (own != specific.end() && own->second.contains(attr))) {
        write_attribute(attr, value);
      }
    }
  }

  void write_link(std::string_view value) {
    const std::string url = normalize_url(value);
    if (!is_allowed_link(url)) return;
    if (url.starts_with('#') && url.size() > 1)
      write_attribute("href", "#" + document_id(std::string_view(url).substr(1)));
    else
      write_attribute("href", url);
  }

  void write_image_source(std::string_view value) {
    const std::string url = normalize_url(value);
    if (is_inline_image(url)) return write_attribute("src", url);
    if (!is_relative_path(url) || !options_.resolve_image) return;
    if (const auto resolved = options_.resolve_image(url)) write_attribute("src", *resolved);
  }

  void write_style(std::string_view value) {
    const std::string style = filter_style(value);
    if (!style.empty()) write_attribute("style", style);
  }

  void write_attribute(std::string_view name, std::string_view value) {
    r_.html += ' ';
    r_.html += name;
    r_.html += "=\"";
    append_html_escaped(r_.html, value, true);
    r_.html += '"';
  }

  void begin_tag(std::string_view name) {
    if (depth_ == 0) block_start_ = r_.html.size();
    r_.html += '<';
    r_.html += name;
  }

  void end_tag(const std::string& name, Frame& frame) {
    r_.html += '>';
    if (is_void(name)) return note_void_block();
    frame.close = name;
    ++depth_;
  }

  void note_void_block() {
    if (depth_ == 0) r_.blocks.emplace_back(block_start_, r_.html.size());
  }

  // Writes the frame's end tag; the rest of its children are then written
  // as if it had been unwrapped.
  void close_frame(size_t level) {
    Frame& frame = frames_[level];
    if (frame.close.empty()) return;
    open_elements_.mark_closed(level);
    r_.html += "</";
    r_.html += frame.close;
    r_.html += '>';
    frame.close.clear();
    if (frame.svg) --open_svg_elements_;
    if (--depth_ == 0) r_.blocks.emplace_back(block_start_, r_.html.size());
    if (frame.heading_level > 0) {
      --open_headings_;
      r_.headings.push_back({frame.heading_level, r_.text.substr(frame.heading_text_start)});
      frame.heading_level = 0;
    }
    if (frame.parts_lines) end_text_line();
  }

  // Unwrapping an element (MathML, <marquee>, <button>) or dropping one can
  // leave a start tag inside an element that the page's HTML parser closes
  // at that tag: a <div> inside a <p>, an <li> inside an <li>. Those
  // elements are closed here first, so the output means the same on every parse.
  void close_elements_implied_by(const std::string& name) {
    const size_t lowest = open_elements_.closed_by(name);
    if (lowest == ImpliedEndTags::kNone) return;
    for (size_t level = open_elements_.innermost_written(); level != ImpliedEndTags::kNone && level >= lowest;
         level = open_elements_.innermost_written()) {
      close_frame(level);
    }
  }

  void push_frame(Frame frame) {
    open_elements_.push(frame.close);
    frames_.push_back(std::move(frame));
  }

  void pop_frame() {
    close_frame(frames_.size() - 1);
    open_elements_.pop();
    frames_.pop_back();
  }

  const SanitizeOptions& options_;
  SanitizedHtml& r_;
  std::vector<Frame> frames_;
  ImpliedEndTags open_elements_;  // level by level beside frames_
  int depth_ = 0;
  int open_headings_ = 0;
  int open_svg_elements_ = 0;
  size_t pre_content_start_ = std::string::npos;
  size_t block_start_ = 0;
  bool line_break_due_ = false;
};

const GumboNode* find_element(const GumboNode* root, GumboTag tag) {
  std::vector<const GumboNode*> stack{root};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT) continue;
    if (node->v.element.tag == tag && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML) return node;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = children.length; i-- > 0;) stack.push_back(static_cast<const GumboNode*>(children.data[i]));
  }
  return nullptr;
}

std::optional<std::string> title_of(const GumboNode* root) {
  const GumboNode* title = find_element(root, GUMBO_TAG_TITLE);
  if (!title) return std::nullopt;
  std::string text;
  const GumboVector& children = title->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE) text += child->v.text.text;
  }
  const std::u16string units = util::utf8_to_utf16(util::sanitize_utf8(text));
  const std::u16string_view trimmed = trim_js(units);
  if (trimmed.empty()) return std::nullopt;
  return util::utf16_to_utf8(trimmed);
}

const GumboNode* body_of(const GumboNode* root) {
  const GumboVector& children = root->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY) return child;
  }
  return nullptr;
}

}  // namespace

bool hides_following_content(std::string_view name) {
  if (name == "textarea" || name == "xmp" || name == "plaintext" || name == "listing") return true;
  return dropped_html_elements().contains(name) && !is_void(name) && name != "base" && name != "meta" &&
         name != "link" && name != "param" && name != "source" && name != "track" && name != "area" &&
         name != "embed" && name != "image";
}

std::string decode_character_reference(std::string_view reference) {
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  const std::string input = util::sanitize_utf8(reference);
  const util::GumboTree tree = util::parse_html(options, input);
  const GumboNode* body = tree ? body_of(tree->root) : nullptr;
  if (!body) return std::string(reference);
  std::string text;
  const GumboVector& children = body->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE) text += child->v.text.text;
  }
  // A browser also reads a known prefix without its semicolon ("&notit;"
  // gives "¬it;"); a reference is only a whole name.
  if (text.size() > 1 && text.ends_with(';')) return std::string(reference);
  return util::sanitize_utf8(text);
}

SanitizedHtml sanitize_html(std::string_view html, const SanitizeOptions& options) {
  const std::string input = util::sanitize_utf8(html);  // gumbo needs valid UTF-8
  const util::GumboTree tree = parse(input);
  SanitizedHtml result;
  result.html.reserve(input.size());
  result.title = title_of(tree->root);
  if (const GumboNode* body = body_of(tree->root)) Sanitizer(options, result).serialize_children_of(body);
  return result;
}

}  // namespace pelio::text
