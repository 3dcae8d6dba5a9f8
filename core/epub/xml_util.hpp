#pragma once
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace pelio::epub {

// Package, container and navigation files mix namespace prefixes freely
// ("dc:title", "opf:item", "epub:type"); these helpers match names without
// their prefix.
std::string_view local_name(std::string_view qualified_name);
bool has_local_name(const pugi::xml_node& node, std::string_view name);
pugi::xml_node first_child_named(const pugi::xml_node& parent, std::string_view name);
std::vector<pugi::xml_node> children_named(const pugi::xml_node& parent, std::string_view name);
// First element with that local name in document order (the node itself included).
pugi::xml_node first_descendant_named(const pugi::xml_node& root, std::string_view name);
std::vector<pugi::xml_node> descendants_named(const pugi::xml_node& root, std::string_view name);
pugi::xml_attribute attribute_named(const pugi::xml_node& node, std::string_view name);

// Concatenated text of every text and CDATA node under `node`, like the
// DOM's textContent; walks without recursion so deep nesting is safe.
std::string text_content(const pugi::xml_node& node);

// Parses XML bytes in any encoding pugixml detects (UTF-8/16/32, Latin-1
// by declaration); entities beyond XML's own five are left as written.
pugi::xml_parse_result parse_xml(pugi::xml_document& document, std::string_view bytes);

}  // namespace pelio::epub
