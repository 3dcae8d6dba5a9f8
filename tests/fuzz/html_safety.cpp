#include "html_safety.hpp"

#include <gumbo.h>

#include <array>
#include <memory>

namespace pelio::fuzz {
namespace {

constexpr std::array kForbiddenElements = {"script", "iframe", "frame", "frameset", "form",   "base",
                                           "meta",   "object", "embed", "applet",   "link",   "input",
                                           "button", "select", "textarea", "noscript", "template"};
constexpr std::array kUrlAttributes = {"href",  "src",      "xlink:href", "action", "formaction",
                                       "poster", "background", "srcset",  "data",   "codebase"};
constexpr std::array kForbiddenSchemes = {"javascript:", "vbscript:", "data:text/html"};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// What a browser would make of a URL: no blanks or control characters, any case.
std::string squeezed(std::string_view value) {
  std::string out;
  for (char c : value)
    if (static_cast<unsigned char>(c) > 0x20) out += c;
  return lower(out);
}

std::string element_name(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  GumboStringPiece piece = element.original_tag;
  gumbo_tag_from_original_text(&piece);
  return lower(std::string_view(piece.data, piece.length));
}

template <size_t N>
bool contains(const std::array<const char*, N>& names, std::string_view name) {
  for (const char* candidate : names)
    if (name == candidate) return true;
  return false;
}

const GumboAttribute* attribute_named(const GumboElement& element, const char* name) {
  return gumbo_get_attribute(&element.attributes, name);
}

// The read-only check box of a task list: no form to submit, nothing to change.
bool is_task_check_box(const GumboElement& element, const std::string& name) {
  const GumboAttribute* type = attribute_named(element, "type");
  return name == "input" && type && lower(type->value) == "checkbox" && attribute_named(element, "disabled");
}

std::optional<std::string> unsafe_attribute(const GumboAttribute& attribute) {
  const std::string name = lower(attribute.name);
  if (name.starts_with("on")) return "event handler " + name;
  const std::string value = squeezed(attribute.value);
  if (contains(kUrlAttributes, name)) {
    for (const char* scheme : kForbiddenSchemes)
      if (value.starts_with(scheme)) return name + " URL " + value;
  }
  // The document's names live in their own namespace, never the page's: an
  // id is one name whatever it holds, a class attribute a list of them.
  if (name == "id" && *attribute.value != '\0' && !std::string_view(attribute.value).starts_with("doc-"))
    return "id outside the document's namespace: " + std::string(attribute.value);
  if (name == "class") {
    const std::string_view names(attribute.value);
    for (size_t start = names.find_first_not_of(" \t\n\f\r"); start != std::string_view::npos;
         start = names.find_first_not_of(" \t\n\f\r", names.find_first_of(" \t\n\f\r", start))) {
      if (!names.substr(start).starts_with("doc-")) return name + " outside the document's namespace: " + attribute.value;
    }
  }
  if (name == "style" && (value.find("javascript:") != std::string::npos || value.find("expression(") != std::string::npos))
    return "style " + value;
  return std::nullopt;
}

std::optional<std::string> unsafe_node(const GumboNode* node) {
  if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) return std::nullopt;
  const GumboElement& element = node->v.element;
  const std::string name = element_name(element);
  if (contains(kForbiddenElements, name) && !is_task_check_box(element, name)) return "element " + name;
  for (unsigned i = 0; i < element.attributes.length; ++i) {
    if (auto found = unsafe_attribute(*static_cast<const GumboAttribute*>(element.attributes.data[i]))) return found;
  }
  for (unsigned i = 0; i < element.children.length; ++i) {
    if (auto found = unsafe_node(static_cast<const GumboNode*>(element.children.data[i]))) return found;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> unsafe_markup(std::string_view html) {
  const std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> output(
      gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()),
      [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
  // Elements before the body (a leading <meta> or <base>) land in <head>: walk the whole tree.
  return unsafe_node(output->root);
}

}  // namespace pelio::fuzz
