#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zip_handles.hpp"
#include "shell/blob_store.hpp"

namespace pelio::archive {

// Any failure to open or read an archive; the text says why.
class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bounds that keep a hostile archive from exhausting memory. The defaults
// suit books (EPUB, DOCX, comic archives).
struct ArchiveLimits {
  size_t max_entries = 20'000;
  uint64_t max_entry_size = 256ull << 20;   // uncompressed bytes of one entry
  uint64_t max_total_size = 1ull << 30;     // uncompressed bytes of all entries
  uint64_t max_ratio = 200;                 // uncompressed : compressed
  uint64_t ratio_applies_above = 1ull << 20;  // entries smaller than this may compress better
};

struct ArchiveEntry {
  std::string name;  // normalised path
  uint64_t size = 0;             // uncompressed, as declared by the archive
  uint64_t compressed_size = 0;
  uint64_t index = 0;            // position in the archive's directory
};

// A read-only ZIP archive over bytes in memory. Entry names are normalised
// (see normalize_entry_path); entries whose names escape the root and
// folder entries are not listed. Reading is thread-safe.
class ZipArchive {
 public:
  // Keeps `blob` alive and reads straight from its bytes.
  explicit ZipArchive(shell::BlobPtr blob, ArchiveLimits limits = {});
  // Copies the bytes.
  explicit ZipArchive(std::span<const std::byte> bytes, ArchiveLimits limits = {});
  static std::unique_ptr<ZipArchive> from_bytes(std::string bytes, ArchiveLimits limits = {});

  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;
  ~ZipArchive();

  // File entries in archive order.
  const std::vector<ArchiveEntry>& entries() const { return entries_; }
  // The entry at `path` after normalisation; nullptr when absent or when the
  // path escapes the root.
  const ArchiveEntry* find(std::string_view path) const;
  bool contains(std::string_view path) const { return find(path) != nullptr; }

  // The entry's uncompressed bytes. Throws ArchiveError when the entry is
  // missing, over a limit, or damaged; never inflates more than the entry's
  // declared size, which the limits bound.
  std::string read(std::string_view path) const;
  std::string read(const ArchiveEntry& entry) const;

  const ArchiveLimits& limits() const { return limits_; }

 private:
  void index_entries();
  void check_limits(const ArchiveEntry& entry) const;

  shell::BlobPtr blob_;
  ArchiveLimits limits_;
  detail::ZipPtr zip_;
  std::vector<ArchiveEntry> entries_;
  std::map<std::string, size_t, std::less<>> by_name_;
  mutable std::mutex mutex_;  // libzip handles are not thread-safe
};

}  // namespace pelio::archive
