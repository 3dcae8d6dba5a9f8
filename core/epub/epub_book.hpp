#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zip_archive.hpp"
#include "epub/epub_navigation.hpp"
#include "epub/epub_package.hpp"
#include "shell/blob_store.hpp"

namespace pelio::epub {

// An opened EPUB: its archive, package document and contents list. Opening
// throws EpubError (or archive::ArchiveError) when the bytes are not an
// EPUB with a readable package document; a missing or unreadable contents
// list leaves `toc()` empty. Thread-safe for reading.
class EpubBook {
 public:
  explicit EpubBook(shell::BlobPtr bytes, archive::ArchiveLimits limits = {});

  const PackageDocument& package() const { return package_; }
  const EpubMetadata& metadata() const { return package_.metadata; }
  const std::vector<SpineItem>& spine() const { return package_.spine; }
  const std::vector<TocEntry>& toc() const { return toc_; }
  const archive::ZipArchive& archive() const { return *archive_; }

  // The entry at an archive path (normalised first). Throws ArchiveError
  // when it is missing, escapes the archive or breaks a limit.
  std::string read_entry(std::string_view path) const { return archive_->read(path); }
  // The manifest's media type for the entry, else one from its extension.
  std::string media_type(std::string_view path) const;

 private:
  void read_toc();

  std::unique_ptr<archive::ZipArchive> archive_;
  PackageDocument package_;
  std::vector<TocEntry> toc_;
  std::map<std::string, std::string, std::less<>> media_types_;  // archive path -> manifest type
};

}  // namespace pelio::epub
