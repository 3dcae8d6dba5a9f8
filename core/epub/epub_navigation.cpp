#include "epub/epub_navigation.hpp"

#include "epub/epub_href.hpp"
#include "epub/text_whitespace.hpp"
#include "epub/xml_util.hpp"
#include "util/utf.hpp"

namespace pelio::epub {
namespace {

// Hostile files can nest lists without end; nothing real goes this deep.
constexpr int kMaxDepth = 64;

std::string label_of(const pugi::xml_node& node) { return collapse_whitespace(util::sanitize_utf8(text_content(node))); }

std::string resolve_target(std::string_view document_path, std::string_view href) {
  if (href.empty()) return {};
  const auto resolved = resolve_href(document_path, href);
  if (!resolved) return {};
  return resolved->fragment.empty() ? resolved->path : resolved->path + "#" + resolved->fragment;
}

// <ol><li><a href>label</a><ol>…</ol></li>…</ol>; <span> stands for an
// entry without a target.
std::vector<TocEntry> read_nav_list(const pugi::xml_node& list, std::string_view path, int depth) {
  std::vector<TocEntry> entries;
  if (depth > kMaxDepth) return entries;
  for (const pugi::xml_node item : children_named(list, "li")) {
    TocEntry entry;
    pugi::xml_node heading = first_child_named(item, "a");
    if (!heading) heading = first_child_named(item, "span");
    if (heading) {
      entry.label = label_of(heading);
      entry.href = resolve_target(path, heading.attribute("href").value());
    }
    if (const pugi::xml_node sublist = first_child_named(item, "ol")) {
      entry.children = read_nav_list(sublist, path, depth + 1);
    }
    if (heading || !entry.children.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

bool is_toc_nav(const pugi::xml_node& nav) {
  const std::string_view types = attribute_named(nav, "type").value();
  return types.find("toc") != std::string_view::npos;
}

std::vector<TocEntry> read_nav_points(const pugi::xml_node& parent, std::string_view path, int depth) {
  std::vector<TocEntry> entries;
  if (depth > kMaxDepth) return entries;
  for (const pugi::xml_node point : children_named(parent, "navPoint")) {
    TocEntry entry;
    entry.label = label_of(first_child_named(first_child_named(point, "navLabel"), "text"));
    entry.href = resolve_target(path, first_child_named(point, "content").attribute("src").value());
    entry.children = read_nav_points(point, path, depth + 1);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

std::optional<std::vector<TocEntry>> parse_navigation_document(std::string_view xml, std::string_view path) {
  pugi::xml_document document;
  if (!parse_xml(document, xml)) return std::nullopt;
  const std::vector<pugi::xml_node> navs = descendants_named(document, "nav");
  if (navs.empty()) return std::nullopt;
  pugi::xml_node chosen = navs.front();
  for (const pugi::xml_node nav : navs) {
    if (is_toc_nav(nav)) {
      chosen = nav;
      break;
    }
  }
  const pugi::xml_node list = first_child_named(chosen, "ol");
  if (!list) return std::nullopt;
  return read_nav_list(list, path, 0);
}

std::optional<std::vector<TocEntry>> parse_ncx(std::string_view xml, std::string_view path) {
  pugi::xml_document document;
  if (!parse_xml(document, xml)) return std::nullopt;
  const pugi::xml_node nav_map = first_descendant_named(document, "navMap");
  if (!nav_map) return std::nullopt;
  return read_nav_points(nav_map, path, 0);
}

}  // namespace pelio::epub
