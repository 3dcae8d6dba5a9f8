/*
 * Searches an EPUB for its cover from the strongest clue to the weakest: the package document,
 * usual file paths, then the largest image. read_package and package_candidates supply paths, and
 * read_entry turns a missing or unreadable entry into nullopt so that the search moves on to the
 * next one.
 */
#include "library/epub_cover_search.hpp"

#include <array>
#include <string_view>
#include <vector>

#include "epub/epub_package.hpp"
#include "epub/media_types.hpp"
#include "util/ascii.hpp"

namespace pelio::library {
namespace {

constexpr std::array<std::string_view, 10> kFixedCoverPaths = {
    "cover.jpg",       "cover.jpeg",        "cover.png",           "images/cover.jpg",
    "images/cover.jpeg", "OEBPS/cover.jpg", "OEBPS/images/cover.jpg", "OEBPS/cover.jpeg",
    "OPS/cover.jpg",   "OPS/images/cover.jpg"};

constexpr std::array<std::string_view, 4> kManifestImageTypes = {"image/jpeg", "image/png", "image/gif", "image/webp"};

bool has_image_extension(std::string_view path) {
  const std::string lower = util::ascii_lower(path);
  for (const std::string_view ext : {".jpg", ".jpeg", ".png", ".gif", ".webp"})
    if (lower.ends_with(ext)) return true;
  return false;
}

bool is_manifest_image(const epub::ManifestItem& item) {
  const std::string type = util::ascii_lower(item.media_type);
  for (const auto known : kManifestImageTypes)
    if (type == known) return true;
  return false;
}

// Changes ASCII letters only, so "images/cover.jpg" becomes "IMAGES/COVER.JPG".
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::optional<epub::PackageDocument> read_package(const archive::ZipArchive& zip) {
  try {
    if (!zip.contains("META-INF/container.xml")) return std::nullopt;
    const auto path = epub::package_path_from_container(zip.read("META-INF/container.xml"));
    // The path named by the container must end in ".opf" in any case and exist in the archive;
    // otherwise the package steps are skipped.
    if (!path || !util::ascii_lower(*path).ends_with(".opf") || !zip.contains(*path)) return std::nullopt;
    return epub::parse_package_document(zip.read(*path), *path);
  } catch (const std::exception&) {
    return std::nullopt;  // a damaged package still leaves the fixed paths and the size scan
  }
}

// Candidates of steps 1 and 2, in order.
std::vector<std::string> package_candidates(const epub::PackageDocument& package) {
  // One image can be listed up to three times. That costs little, because a path comes up again
  // only after reading it has failed.
  std::vector<std::string> paths;
  if (!package.cover_path.empty()) paths.push_back(package.cover_path);
  // The image test drops items such as an XHTML page with the id "cover-page". Either the media
  // type or the extension is enough here, while the last pass goes by media type alone.
  for (const auto& item : package.manifest)
    if (item.id.starts_with("cover") && (is_manifest_image(item) || has_image_extension(item.path)))
      paths.push_back(item.path);
  for (const auto& item : package.manifest)
    if (is_manifest_image(item)) paths.push_back(item.path);
  return paths;
}

const archive::ArchiveEntry* largest_image(const archive::ZipArchive& zip) {
  const archive::ArchiveEntry* best = nullptr;
  for (const auto& entry : zip.entries()) {
    // Sizes come from the entry list, so nothing is inflated to compare them.
    if (!has_image_extension(entry.name) || entry.size >= kMaxScannedCoverBytes) continue;
    if (!best || entry.size > best->size) best = &entry;
  }
  return best;
}

std::optional<EpubCoverEntry> read_entry(const archive::ZipArchive& zip, const archive::ArchiveEntry* entry) {
  // Accepting null lets callers pass the result of a lookup without checking it.
  if (!entry) return std::nullopt;
  try {
    return EpubCoverEntry{entry->name, zip.read(*entry)};
  } catch (const archive::ArchiveError&) {
    return std::nullopt;  // over a limit or damaged: look further
  }
}

}  // namespace

std::optional<EpubCoverEntry> find_epub_cover(const archive::ZipArchive& zip) {
  if (const auto package = read_package(zip)) {
    for (const auto& path : package_candidates(*package))
      if (auto found = read_entry(zip, zip.find(path))) return found;
  }
  for (const auto path : kFixedCoverPaths) {
    if (auto found = read_entry(zip, zip.find(path))) return found;
    // Both spellings of a path are tried before the next path, so "COVER.JPG" comes ahead of
    // "cover.jpeg".
    if (auto found = read_entry(zip, zip.find(upper(path)))) return found;
  }
  // There is no second try: if the largest image cannot be read, the result is nullopt even when
  // smaller ones exist.
  return read_entry(zip, largest_image(zip));
}

}  // namespace pelio::library
