#include "epub/content_text.hpp"

#include <gumbo.h>

#include <cctype>
#include <map>
#include <memory>
#include <vector>

#include "epub/text_whitespace.hpp"
#include "epub/xml_util.hpp"
#include "util/utf.hpp"
#include "util/ascii.hpp"
#include "util/gumbo_tree.hpp"
#include "util/html_nesting.hpp"

namespace pelio::epub {
namespace {

// Elements that start a new line when laid out: their edges separate words
// even where the markup runs them together ("<p>one</p><p>two</p>").
bool is_block_element(std::string_view name) {
  static constexpr std::string_view kBlocks[] = {
      "address", "article", "aside", "blockquote", "br",      "caption", "dd",     "div",   "dl",
      "dt",      "figcaption", "figure", "footer", "h1",      "h2",      "h3",     "h4",    "h5",
      "h6",      "header",  "hr",      "li",      "main",    "nav",     "ol",     "p",     "pre",
      "section", "table",   "td",      "th",      "tr",      "ul"};
  for (const std::string_view block : kBlocks) {
    if (name == block) return true;
  }
  return false;
}

// Elements whose text is never shown.
bool is_hidden_element(std::string_view name) { return name == "script" || name == "style"; }

bool is_xml_entity(std::string_view name) {
  return name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
}

// True when the text uses a named entity XML does not know (&nbsp;, &mdash; …).
bool uses_html_entities(std::string_view bytes) {
  for (size_t at = bytes.find('&'); at != std::string_view::npos; at = bytes.find('&', at + 1)) {
    size_t end = at + 1;
    while (end < bytes.size() && end - at <= 32 &&
           ((bytes[end] >= 'a' && bytes[end] <= 'z') || (bytes[end] >= 'A' && bytes[end] <= 'Z') ||
            (bytes[end] >= '0' && bytes[end] <= '9'))) {
      ++end;
    }
    if (end > at + 1 && end < bytes.size() && bytes[end] == ';' && bytes[at + 1] != '#' &&
        !is_xml_entity(bytes.substr(at + 1, end - at - 1))) {
      return true;
    }
  }
  return false;
}

bool is_xml_block(const pugi::xml_node& node) {
  return node.type() == pugi::node_element && is_block_element(local_name(node.name()));
}

// The text under `root` in document order, a blank at each block's edges.
std::string xml_text(const pugi::xml_node& root) {
  std::string text;
  pugi::xml_node node = root;
  while (node) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
    if (is_xml_block(node)) text += ' ';
    const bool hidden = node.type() == pugi::node_element && is_hidden_element(local_name(node.name()));
    if (node.first_child() && !hidden) {
      node = node.first_child();
      continue;
    }
    // Leave this node and every ancestor that has no further sibling.
    while (node) {
      if (is_xml_block(node) && node.first_child()) text += ' ';  // blocks are never hidden ones
      if (node == root) return text;
      if (node.next_sibling()) {
        node = node.next_sibling();
        break;
      }
      node = node.parent();
    }
  }
  return text;
}

std::optional<std::string> xml_body_text(std::string_view bytes) {
  pugi::xml_document document;
  if (!parse_xml(document, bytes)) return std::nullopt;
  pugi::xml_node body = first_descendant_named(document, "body");
  if (!body) body = document.document_element();
  return xml_text(body);
}

// The words an SVG image shows: its <text> elements, with their <tspan> and
// <textPath> runs, in document order.
std::optional<std::string> svg_text(std::string_view bytes) {
  pugi::xml_document document;
  if (!parse_xml(document, bytes)) return std::nullopt;
  std::string text;
  pugi::xml_node node = document.first_child();
  while (node) {
    const bool is_text = node.type() == pugi::node_element && local_name(node.name()) == "text";
    if (is_text) text += ' ' + text_content(node) + ' ';
    if (!is_text && node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  return text;
}

const GumboNode* find_gumbo_body(const GumboNode* root) {
  std::vector<const GumboNode*> pending{root};
  while (!pending.empty()) {
    const GumboNode* node = pending.back();
    pending.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
    if (node->v.element.tag == GUMBO_TAG_BODY) return node;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = children.length; i-- > 0;) pending.push_back(static_cast<const GumboNode*>(children.data[i]));
  }
  return root;
}

bool is_gumbo_block(const GumboNode* node) {
  return node->type == GUMBO_NODE_ELEMENT && is_block_element(gumbo_normalized_tagname(node->v.element.tag));
}

std::string gumbo_text(const GumboNode* root) {
  std::string text;
  // A null entry marks the end of a block element's children.
  std::vector<const GumboNode*> pending{root};
  while (!pending.empty()) {
    const GumboNode* node = pending.back();
    pending.pop_back();
    if (!node) {
      text += ' ';
      continue;
    }
    if (is_gumbo_block(node)) {
      text += ' ';
      pending.push_back(nullptr);
    }
    switch (node->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_CDATA:
      case GUMBO_NODE_WHITESPACE:
        text += node->v.text.text;
        break;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        if (is_hidden_element(gumbo_normalized_tagname(node->v.element.tag))) break;
        const GumboVector& children = node->v.element.children;
        for (unsigned i = children.length; i-- > 0;) pending.push_back(static_cast<const GumboNode*>(children.data[i]));
        break;
      }
      default:
        break;
    }
  }
  return text;
}

// Markup nested too deeply to parse safely is read up to where the nesting
// goes too deep: the words before it are kept.
std::optional<std::string> html_body_text(std::string_view bytes) {
  if (const auto breach = util::html_nesting_breach(bytes)) bytes = bytes.substr(0, *breach);
  const std::string utf8 = util::sanitize_utf8(bytes);
  const GumboOptions options = util::html_options_without_errors();
  const util::GumboTree output = util::parse_html(options, utf8);
  if (!output) return std::nullopt;
  return gumbo_text(find_gumbo_body(output->root));
}

}  // namespace

std::optional<std::string> body_text(std::string_view bytes, MarkupKind kind) {
  std::optional<std::string> raw;
  if (kind == MarkupKind::Svg) {
    raw = svg_text(bytes);
  } else {
    if (kind == MarkupKind::Xml && !uses_html_entities(bytes)) raw = xml_body_text(bytes);
    if (!raw) raw = html_body_text(bytes);
  }
  if (!raw) return std::nullopt;
  return collapse_whitespace(util::sanitize_utf8(*raw));
}

}  // namespace pelio::epub
