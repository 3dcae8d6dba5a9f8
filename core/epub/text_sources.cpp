#include "epub/text_sources.hpp"

#include <map>
#include <set>
#include <string_view>

namespace pelio::epub {

std::vector<std::optional<TextSource>> spine_text_sources(const PackageDocument& package) {
  std::map<std::string_view, const ManifestItem*> by_id;
  for (const ManifestItem& item : package.manifest) by_id.emplace(item.id, &item);

  std::vector<std::optional<TextSource>> sources;
  sources.reserve(package.spine.size());
  for (const SpineItem& spine_item : package.spine) {
    std::optional<TextSource> source;
    std::set<std::string_view> seen;
    auto it = by_id.find(spine_item.idref);
    while (it != by_id.end() && seen.insert(it->first).second) {
      const ManifestItem& item = *it->second;
      if (const auto kind = document_kind(item.media_type, item.path)) {
        source = TextSource{item.path, item.href, *kind};
        break;
      }
      it = by_id.find(item.fallback);
    }
    sources.push_back(std::move(source));
  }
  return sources;
}

}  // namespace pelio::epub
