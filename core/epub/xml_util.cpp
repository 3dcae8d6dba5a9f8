/*
 * Finds elements and attributes in a pugixml tree by name without prefix, gathers text and parses
 * bytes into a document. Child searches look one level down; descendant searches and text
 * gathering share an iterative preorder walk. Results are pugixml handles, valid only while their
 * document lives, and a null handle stands for nothing found.
 */
#include "epub/xml_util.hpp"

namespace pelio::epub {

std::string_view local_name(std::string_view qualified_name) {
  const size_t colon = qualified_name.rfind(':');
  return colon == std::string_view::npos ? qualified_name : qualified_name.substr(colon + 1);
}

bool has_local_name(const pugi::xml_node& node, std::string_view name) {
  // The type test matters because processing instructions and declarations carry names too.
  return node.type() == pugi::node_element && local_name(node.name()) == name;
}

pugi::xml_node first_child_named(const pugi::xml_node& parent, std::string_view name) {
  for (const pugi::xml_node child : parent.children()) {
    if (has_local_name(child, name)) return child;
  }
  return {};
}

std::vector<pugi::xml_node> children_named(const pugi::xml_node& parent, std::string_view name) {
  std::vector<pugi::xml_node> found;
  for (const pugi::xml_node child : parent.children()) {
    if (has_local_name(child, name)) found.push_back(child);
  }
  return found;
}

namespace {

// Next node in document order within `root`, or null after the last one.
pugi::xml_node next_in_tree(pugi::xml_node node, const pugi::xml_node& root) {
  // Goes down first, then to the next sibling, then up until an ancestor has one. For a root
  // holding b (with child c) and d the order is root, b, c, d. Stopping the climb at `root` keeps
  // the walk out of the root's own siblings.
  if (node.first_child()) return node.first_child();
  while (node && node != root) {
    if (node.next_sibling()) return node.next_sibling();
    node = node.parent();
  }
  return {};
}

}  // namespace

pugi::xml_node first_descendant_named(const pugi::xml_node& root, std::string_view name) {
  for (pugi::xml_node node = root; node; node = next_in_tree(node, root)) {
    if (has_local_name(node, name)) return node;
  }
  return {};
}

std::vector<pugi::xml_node> descendants_named(const pugi::xml_node& root, std::string_view name) {
  std::vector<pugi::xml_node> found;
  for (pugi::xml_node node = root; node; node = next_in_tree(node, root)) {
    if (has_local_name(node, name)) found.push_back(node);
  }
  return found;
}

pugi::xml_attribute attribute_named(const pugi::xml_node& node, std::string_view name) {
  // The first match in written order wins, so "href" and "xlink:href" both answer to "href".
  for (const pugi::xml_attribute attribute : node.attributes()) {
    if (local_name(attribute.name()) == name) return attribute;
  }
  return {};
}

std::string text_content(const pugi::xml_node& node) {
  std::string text;
  for (pugi::xml_node at = node; at; at = next_in_tree(at, node)) {
    if (at.type() == pugi::node_pcdata || at.type() == pugi::node_cdata) text += at.value();
  }
  return text;
}

pugi::xml_parse_result parse_xml(pugi::xml_document& document, std::string_view bytes) {
  // load_buffer makes its own copy, so `bytes` need not outlive the call. parse_ws_pcdata keeps
  // text nodes made only of white space, which part words between inline elements.
  return document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata,
                              pugi::encoding_auto);
}

}  // namespace pelio::epub
