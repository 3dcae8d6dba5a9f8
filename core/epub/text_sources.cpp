/*
 * Decides for each spine item which document supplies its text, following manifest fallbacks by
 * id. The index and the cache of answers hold views into the package's strings, so both live only
 * within one call.
 */
#include "epub/text_sources.hpp"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pelio::epub {
namespace {

using ItemsById = std::map<std::string_view, const ManifestItem*>;
using Resolved = std::map<std::string_view, std::optional<TextSource>>;

// Walks the fallback chain from `id`; every item passed on the way shares
// the answer, so a book of long chains is still walked once.
std::optional<TextSource> resolve(const ItemsById& by_id, std::string_view id, Resolved& resolved) {
  std::vector<std::string_view> passed;
  std::set<std::string_view> seen;
  std::optional<TextSource> source;
  // Inserting into `seen` fails when a chain returns to an id, which ends a loop such as a -> b ->
  // a; an unknown id ends it too.
  for (auto it = by_id.find(id); it != by_id.end() && seen.insert(it->first).second;) {
    if (const auto known = resolved.find(it->first); known != resolved.end()) {
      source = known->second;
      break;
    }
    passed.push_back(it->first);
    const ManifestItem& item = *it->second;
    if (const auto kind = document_kind(item.media_type, item.path)) {
      source = TextSource{item.path, item.href, *kind};
      break;
    }
    it = by_id.find(item.fallback);
  }
  // Failed chains are stored as well, as nullopt, so they are not walked again.
  for (const std::string_view item_id : passed) resolved.emplace(item_id, source);
  return source;
}

}  // namespace

std::vector<std::optional<TextSource>> spine_text_sources(const PackageDocument& package) {
  ItemsById by_id;
  // emplace keeps the first item when two share an id.
  for (const ManifestItem& item : package.manifest) by_id.emplace(item.id, &item);
  Resolved resolved;
  std::vector<std::optional<TextSource>> sources;
  sources.reserve(package.spine.size());
  std::set<std::string> fallbacks_read;
  for (const SpineItem& item : package.spine) {
    auto source = resolve(by_id, item.idref, resolved);
    // Only sources reached through a fallback are counted. If two images fall back to notes.xhtml,
    // the first has repeated false and the second true. The mark is set on a copy, so the cached
    // answer stays unmarked.
    if (source && source->path != item.path) source->repeated = !fallbacks_read.insert(source->path).second;
    sources.push_back(std::move(source));
  }
  return sources;
}

}  // namespace pelio::epub
