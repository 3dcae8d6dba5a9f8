/*
 * Opens a ZIP archive held in memory through libzip, indexes its files by normalised path and
 * unpacks single entries on request. Construction opens the archive and then builds the index,
 * refusing an archive with too many entries or too large a total. Size and compression ratio of a
 * single entry are checked only when it is read, so one oversized entry does not block the others.
 * Failures are reported as ArchiveError, except that find returns null.
 */
#include "archive/zip_archive.hpp"

#include <zip.h>

#include <algorithm>
#include <array>

#include "archive/archive_path.hpp"

namespace pelio::archive {
namespace {

std::string describe_bytes(uint64_t bytes) { return std::to_string(bytes) + " bytes"; }

// The end-of-central-directory record alone takes 22 bytes.
constexpr size_t kSmallestArchive = 22;

detail::ZipPtr open_zip(std::span<const std::byte> bytes) {
  // libzip would take empty bytes for a new, empty archive.
  if (bytes.size() < kSmallestArchive) throw ArchiveError("Not a ZIP archive");
  zip_error_t error;
  zip_error_init(&error);
  detail::ZipSourcePtr source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error));
  if (!source) {
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ArchiveError("Cannot read ZIP archive: " + text);
  }
  // On failure the source still belongs to this function and its smart pointer frees it. On
  // success the archive takes it over, hence the release below.
  zip_t* archive = zip_open_from_source(source.get(), ZIP_RDONLY, &error);
  if (!archive) {
    const int code = zip_error_code_zip(&error);
    // Copied before zip_error_fini, because the message belongs to the error object.
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    if (code == ZIP_ER_NOZIP) throw ArchiveError("Not a ZIP archive");
    throw ArchiveError("Damaged ZIP archive: " + text);
  }
  zip_error_fini(&error);
  source.release();  // the archive owns it now
  return detail::ZipPtr(archive);
}

}  // namespace

ZipArchive::ZipArchive(shell::BlobPtr blob, ArchiveLimits limits) : blob_(std::move(blob)), limits_(limits) {
  if (!blob_) throw ArchiveError("Not a ZIP archive");
  // libzip reads straight from these bytes without copying them, so blob_ has to keep them alive
  // as long as the archive is open.
  zip_ = open_zip(blob_->bytes());
  index_entries();
}

ZipArchive::ZipArchive(std::span<const std::byte> bytes, ArchiveLimits limits)
    : ZipArchive(shell::make_memory_blob(std::vector<std::byte>(bytes.begin(), bytes.end())), limits) {}

std::unique_ptr<ZipArchive> ZipArchive::from_bytes(std::string bytes, ArchiveLimits limits) {
  return std::make_unique<ZipArchive>(shell::make_memory_blob(std::move(bytes)), limits);
}

ZipArchive::~ZipArchive() = default;

void ZipArchive::index_entries() {
  const zip_int64_t count = zip_get_num_entries(zip_.get(), 0);
  if (count < 0) throw ArchiveError("Damaged ZIP archive");
  if (static_cast<uint64_t>(count) > limits_.max_entries) {
    throw ArchiveError("Archive has too many entries: " + std::to_string(count) + " (limit " +
                       std::to_string(limits_.max_entries) + ")");
  }
  uint64_t total = 0;
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip_.get(), index, 0, &stat) != 0) {
      throw ArchiveError("Damaged ZIP archive: " + std::string(zip_strerror(zip_.get())));
    }
    // Without a declared size none of the limits could be applied, so such an entry is left out of
    // the index.
    if (!(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE)) continue;
    const std::string_view raw_name(stat.name);
    if (raw_name.ends_with('/')) continue;  // folder
    const auto name = normalize_entry_path(raw_name);
    if (!name || name->empty()) continue;  // escapes the root: never reachable
    // An entry past the size limit is never read, so it costs nothing.
    if (stat.size <= limits_.max_entry_size) total += stat.size;
    // Tested after every addition, so the sum passes the limit by at most one entry. Duplicates
    // have been added by then and count too.
    if (total > limits_.max_total_size) {
      throw ArchiveError("Archive too large when unpacked: over " + describe_bytes(limits_.max_total_size));
    }
    if (by_name_.contains(*name)) continue;  // the first of duplicate names wins
    const uint64_t compressed = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : stat.size;
    by_name_.emplace(*name, entries_.size());
    // The libzip index is stored because it can differ from the position in entries_: if a folder
    // is entry 0, the file at index 1 is stored at position 0.
    entries_.push_back({*name, stat.size, compressed, index});
  }
}

// The path is normalised like the indexed names, so "a\b" finds "a/b". Null means either an
// unknown path or one that climbs above the root. The pointer refers to an element of entries_ and
// must not outlive the archive.
const ArchiveEntry* ZipArchive::find(std::string_view path) const {
  const auto name = normalize_entry_path(path);
  if (!name) return nullptr;
  const auto it = by_name_.find(*name);
  return it == by_name_.end() ? nullptr : &entries_[it->second];
}

void ZipArchive::check_limits(const ArchiveEntry& entry) const {
  if (entry.size > limits_.max_entry_size) {
    throw ArchiveError("Archive entry too large: " + entry.name + " (" + describe_bytes(entry.size) + ", limit " +
                       describe_bytes(limits_.max_entry_size) + ")");
  }
  // Multiplying instead of dividing copes with a compressed size of 0: an entry above the
  // threshold is then refused. With a max_ratio of 100, say, 1,000 compressed bytes may unpack to
  // 100,000 but no further.
  if (entry.size > limits_.ratio_applies_above &&
      entry.size > entry.compressed_size * limits_.max_ratio) {
    throw ArchiveError("Archive entry compressed too much to be safe: " + entry.name + " (" +
                       describe_bytes(entry.compressed_size) + " unpack to " + describe_bytes(entry.size) + ")");
  }
}

std::string ZipArchive::read(std::string_view path) const {
  const ArchiveEntry* entry = find(path);
  if (!entry) throw ArchiveError("Archive entry not found: " + std::string(path));
  return read(*entry);
}

std::string ZipArchive::read(const ArchiveEntry& entry) const {
  check_limits(entry);
  // Reads share one zip_t, which two threads must not use at once. The lock is declared before the
  // file, so the file is closed before the lock is released.
  std::lock_guard lock(mutex_);
  detail::ZipFilePtr file(zip_fopen_index(zip_.get(), entry.index, 0));
  if (!file) {
    throw ArchiveError("Cannot read archive entry " + entry.name + ": " + zip_strerror(zip_.get()));
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(entry.size));
  // One byte past the declared size is enough to see an entry that lies
  // about its size; nothing beyond that is ever inflated.
  std::array<char, 64 * 1024> chunk;
  while (true) {
    // For a declared size of 10 the first request is for 11 bytes; once 10 have arrived, the next
    // asks for 1. The request is never 0, so a result of 0 means the end of the entry.
    const uint64_t wanted = std::min<uint64_t>(chunk.size(), entry.size + 1 - bytes.size());
    const zip_int64_t got = zip_fread(file.get(), chunk.data(), wanted);
    if (got < 0) {
      throw ArchiveError("Archive entry is damaged: " + entry.name + " (" + zip_file_strerror(file.get()) + ")");
    }
    if (got == 0) break;
    bytes.append(chunk.data(), static_cast<size_t>(got));
    if (bytes.size() > entry.size) {
      throw ArchiveError("Archive entry is damaged: " + entry.name + " (holds more than its declared " +
                         describe_bytes(entry.size) + ")");
    }
  }
  // More bytes than declared were caught in the loop, so a difference here means too few.
  if (bytes.size() != entry.size) {
    throw ArchiveError("Archive entry is damaged: " + entry.name + " (truncated)");
  }
  return bytes;
}

}  // namespace pelio::archive
