/*
 * Loads a package part into a pugixml document and finds elements and attributes by the part of
 * their name after the colon. load_part comes first and drops references to U+0000 before parsing;
 * the lookups then walk the tree. Names and values come back as views into strings the document
 * owns, so they last only while it stays loaded and unchanged. A failed search gives an empty node
 * or view, which the next lookup accepts.
 */
#include "text/ooxml.hpp"

#include <stdexcept>

namespace pelio::text::ooxml {
namespace {

std::string_view after_prefix(const char* name) {
  const std::string_view full(name);
  const size_t colon = full.find(':');
  return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

// Length of a character reference to U+0000 ("&#0;", "&#x00;" …) at `at`, or 0.
size_t nul_reference_length(std::string_view xml, size_t at) {
  // `at` is the index of "&#", so digits start two places on, or three after an x. "&#x00;" gives
  // 6, while "&#05;" stops at the 5 and gives 0.
  size_t i = at + 2;
  const bool hex = i < xml.size() && (xml[i] == 'x' || xml[i] == 'X');
  if (hex) ++i;
  const size_t digits = i;
  while (i < xml.size() && xml[i] == '0') ++i;
  if (i == digits || i >= xml.size() || xml[i] != ';') return 0;
  return i + 1 - at;
}

// pugixml keeps strings NUL-terminated, so a reference to U+0000 would end
// its text there and hide the rest of the run; such references are dropped
// (XML forbids the character anyway).
std::string_view without_nul_references(std::string_view xml, std::string& storage) {
  // `storage` backs the result once a reference has been dropped and must outlive it; with nothing
  // to drop, the input view is returned uncopied.
  size_t at = xml.find("&#");
  if (at == std::string_view::npos) return xml;
  size_t copied = 0;
  for (; at != std::string_view::npos; at = xml.find("&#", at + 2)) {
    const size_t length = nul_reference_length(xml, at);
    if (length == 0) continue;
    storage.append(xml.substr(copied, at - copied));
    copied = at + length;
  }
  if (copied == 0) return xml;
  storage.append(xml.substr(copied));
  return storage;
}

}  // namespace

std::string_view local_name(const pugi::xml_node& node) { return after_prefix(node.name()); }
std::string_view local_name(const pugi::xml_attribute& attribute) { return after_prefix(attribute.name()); }

pugi::xml_node child(const pugi::xml_node& node, std::string_view name) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && local_name(c) == name) return c;
  return {};
}

pugi::xml_node descendant(const pugi::xml_node& node, std::string_view name) {
  return node.find_node([&](const pugi::xml_node& n) { return n.type() == pugi::node_element && local_name(n) == name; });
}

std::string_view attribute(const pugi::xml_node& node, std::string_view name) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
    if (local_name(a) == name) return a.value();
  return {};
}

std::string_view child_value(const pugi::xml_node& node, std::string_view name, std::string_view fallback) {
  const pugi::xml_node c = child(node, name);
  // A child that is present without a val gives an empty view, not the fallback.
  return c ? attribute(c, "val") : fallback;
}

// Also true for a property switched off explicitly, which tells it apart from an absent one.
bool has_toggle(const pugi::xml_node& properties, std::string_view name) { return bool(child(properties, name)); }

bool toggle_on(const pugi::xml_node& properties, std::string_view name) {
  const pugi::xml_node c = child(properties, name);
  if (!c) return false;
  // A missing val reads as empty, matches none of the off words and so counts as on.
  const std::string_view value = attribute(c, "val");
  return value != "0" && value != "false" && value != "off" && value != "none";
}

void load_part(pugi::xml_document& document, std::string_view raw_xml, std::string_view part_name) {
  std::string storage;
  const std::string_view xml = without_nul_references(raw_xml, storage);
  // load_buffer copies its input, so `storage` may go when this returns. The extra flag keeps
  // whitespace that is an element's only content, which parse_default alone would discard.
  const pugi::xml_parse_result result = document.load_buffer(
      xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
  if (!result) {
    throw std::runtime_error(std::string(part_name) + " is not well-formed XML (" + result.description() +
                             " at byte " + std::to_string(result.offset) + ")");
  }
}

}  // namespace pelio::text::ooxml
