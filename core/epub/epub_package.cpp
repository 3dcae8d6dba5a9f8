#include "epub/epub_package.hpp"

#include <map>

#include "epub/epub_href.hpp"
#include "epub/text_whitespace.hpp"
#include "epub/xml_util.hpp"
#include "util/utf.hpp"

namespace pelio::epub {
namespace {

constexpr std::string_view kPackageMediaType = "application/oebps-package+xml";

std::string clean_text(const pugi::xml_node& node) { return collapse_whitespace(util::sanitize_utf8(text_content(node))); }

bool has_token(std::string_view list, std::string_view token) {
  size_t at = 0;
  while (at < list.size()) {
    const size_t end = std::min(list.find(' ', at), list.size());
    if (list.substr(at, end - at) == token) return true;
    at = end + 1;
  }
  return false;
}

EpubMetadata read_metadata(const pugi::xml_node& package, const pugi::xml_node& metadata) {
  EpubMetadata result;
  const std::string unique_id = package.attribute("unique-identifier").value();
  for (const pugi::xml_node node : metadata.children()) {
    if (node.type() != pugi::node_element) continue;
    const std::string_view name = local_name(node.name());
    const std::string text = clean_text(node);
    if (text.empty()) continue;
    if (name == "title" && result.title.empty()) {
      result.title = text;
    } else if (name == "creator") {
      result.creators.push_back(text);
    } else if (name == "language" && result.language.empty()) {
      result.language = text;
    } else if (name == "identifier") {
      if (result.identifier.empty() || (!unique_id.empty() && unique_id == node.attribute("id").value())) {
        result.identifier = text;
      }
    } else if (name == "publisher" && result.publisher.empty()) {
      result.publisher = text;
    } else if (name == "date" && result.date.empty()) {
      result.date = text;
    } else if (name == "description" && result.description.empty()) {
      result.description = text;
    } else if (name == "subject") {
      result.subjects.push_back(text);
    }
  }
  return result;
}

std::vector<ManifestItem> read_manifest(const pugi::xml_node& manifest, std::string_view package_path) {
  std::vector<ManifestItem> items;
  for (const pugi::xml_node node : children_named(manifest, "item")) {
    const std::string href = node.attribute("href").value();
    const auto resolved = resolve_href(package_path, href);
    const std::string id = node.attribute("id").value();
    if (!resolved || resolved->path.empty() || id.empty()) continue;
    items.push_back({id, href, resolved->path, node.attribute("media-type").value(),
                     node.attribute("properties").value(), node.attribute("fallback").value()});
  }
  return items;
}

std::string cover_image_path(const pugi::xml_node& metadata, const std::vector<ManifestItem>& manifest) {
  for (const ManifestItem& item : manifest) {
    if (has_token(item.properties, "cover-image")) return item.path;
  }
  // EPUB 2: <meta name="cover" content="manifest-id"/>
  for (const pugi::xml_node meta : children_named(metadata, "meta")) {
    if (std::string_view(meta.attribute("name").value()) != "cover") continue;
    const std::string_view id = meta.attribute("content").value();
    for (const ManifestItem& item : manifest) {
      if (item.id == id) return item.path;
    }
  }
  return {};
}

}  // namespace

std::optional<std::string> package_path_from_container(std::string_view container_xml) {
  pugi::xml_document document;
  if (!parse_xml(document, container_xml)) return std::nullopt;
  const pugi::xml_node rootfiles = first_descendant_named(document, "rootfiles");
  std::optional<std::string> first;
  for (const pugi::xml_node rootfile : children_named(rootfiles, "rootfile")) {
    const std::string path = rootfile.attribute("full-path").value();
    if (path.empty()) continue;
    if (std::string_view(rootfile.attribute("media-type").value()) == kPackageMediaType) return path;
    if (!first) first = path;
  }
  return first;
}

PackageDocument parse_package_document(std::string_view xml, std::string_view path) {
  pugi::xml_document document;
  if (const auto parsed = parse_xml(document, xml); !parsed) {
    throw EpubError("EPUB package document is not valid XML: " + std::string(parsed.description()));
  }
  const pugi::xml_node package = document.document_element();
  if (!has_local_name(package, "package")) throw EpubError("EPUB package document has no <package> element");

  PackageDocument result;
  result.path = std::string(path);
  const pugi::xml_node metadata = first_child_named(package, "metadata");
  result.metadata = read_metadata(package, metadata);
  result.manifest = read_manifest(first_child_named(package, "manifest"), path);

  std::map<std::string_view, const ManifestItem*> by_id;
  for (const ManifestItem& item : result.manifest) by_id.emplace(item.id, &item);

  const pugi::xml_node spine = first_child_named(package, "spine");
  for (const pugi::xml_node itemref : children_named(spine, "itemref")) {
    const auto it = by_id.find(itemref.attribute("idref").value());
    if (it == by_id.end()) continue;
    const bool linear = std::string_view(itemref.attribute("linear").value()) != "no";
    result.spine.push_back({it->second->id, it->second->href, it->second->path, it->second->media_type, linear});
  }

  for (const ManifestItem& item : result.manifest) {
    if (result.nav_path.empty() && has_token(item.properties, "nav")) result.nav_path = item.path;
  }
  if (const auto it = by_id.find(spine.attribute("toc").value()); it != by_id.end()) {
    result.ncx_path = it->second->path;
  } else {
    for (const ManifestItem& item : result.manifest) {
      if (item.media_type == "application/x-dtbncx+xml") {
        result.ncx_path = item.path;
        break;
      }
    }
  }
  result.cover_path = cover_image_path(metadata, result.manifest);
  return result;
}

}  // namespace pelio::epub
