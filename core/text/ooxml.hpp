#pragma once
#include <pugixml.hpp>

#include <string>
#include <string_view>

// Reading Office Open XML with pugixml, which is not namespace-aware: names
// are compared without their prefix, so documents that bind the usual
// namespaces to other prefixes read the same.
namespace pelio::text::ooxml {

std::string_view local_name(const pugi::xml_node& node);
std::string_view local_name(const pugi::xml_attribute& attribute);

// First child element with this local name (empty node when none).
pugi::xml_node child(const pugi::xml_node& node, std::string_view name);
// First descendant element with this local name, depth first.
pugi::xml_node descendant(const pugi::xml_node& node, std::string_view name);
// Attribute value by local name ("" when absent).
std::string_view attribute(const pugi::xml_node& node, std::string_view name);
// w:val of the child `name`; `fallback` when the child is absent.
std::string_view child_value(const pugi::xml_node& node, std::string_view name, std::string_view fallback = {});
// An on/off property (w:b, w:i …): present and not switched off by its value.
bool toggle_on(const pugi::xml_node& properties, std::string_view name);
bool has_toggle(const pugi::xml_node& properties, std::string_view name);

// Parses XML of a package part; throws std::runtime_error naming the part
// and the parser's complaint when it is not well-formed.
void load_part(pugi::xml_document& document, std::string_view xml, std::string_view part_name);

}  // namespace pelio::text::ooxml
