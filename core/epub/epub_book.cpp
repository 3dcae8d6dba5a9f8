#include "epub/epub_book.hpp"

#include "archive/archive_path.hpp"
#include "epub/media_types.hpp"

namespace pelio::epub {
namespace {

constexpr std::string_view kContainerPath = "META-INF/container.xml";

bool ends_with_opf(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".opf";
}

// The package document named by the container, else the first .opf file in
// the archive (some books ship a broken or missing container file).
std::string locate_package_document(const archive::ZipArchive& zip) {
  if (zip.contains(kContainerPath)) {
    const auto named = package_path_from_container(zip.read(kContainerPath));
    if (named) {
      if (const archive::ArchiveEntry* entry = zip.find(*named)) return entry->name;
    }
  }
  for (const archive::ArchiveEntry& entry : zip.entries()) {
    if (ends_with_opf(entry.name)) return entry.name;
  }
  if (!zip.contains(kContainerPath)) throw EpubError("Not an EPUB: no META-INF/container.xml and no package document");
  throw EpubError("EPUB package document not found");
}

}  // namespace

EpubBook::EpubBook(shell::BlobPtr bytes, archive::ArchiveLimits limits)
    : archive_(std::make_unique<archive::ZipArchive>(std::move(bytes), limits)) {
  const std::string package_path = locate_package_document(*archive_);
  package_ = parse_package_document(archive_->read(package_path), package_path);
  if (package_.spine.empty()) throw EpubError("EPUB has no readable sections (empty spine)");
  for (const ManifestItem& item : package_.manifest) {
    if (!item.media_type.empty()) media_types_.emplace(item.path, item.media_type);
  }
  read_toc();
}

void EpubBook::read_toc() {
  // A broken contents list must not keep the book from opening: try the
  // navigation document, then the NCX, else leave the list empty.
  const auto try_read = [&](const std::string& path, auto parse) -> bool {
    if (path.empty() || !archive_->contains(path)) return false;
    try {
      auto entries = parse(archive_->read(path), path);
      if (!entries || entries->empty()) return false;
      toc_ = std::move(*entries);
      return true;
    } catch (const archive::ArchiveError&) {
      return false;
    }
  };
  if (try_read(package_.nav_path, parse_navigation_document)) return;
  try_read(package_.ncx_path, parse_ncx);
}

std::string EpubBook::media_type(std::string_view path) const {
  const auto normalised = archive::normalize_entry_path(path);
  if (normalised) {
    if (const auto it = media_types_.find(*normalised); it != media_types_.end()) return it->second;
  }
  return media_type_for_path(path);
}

}  // namespace pelio::epub
