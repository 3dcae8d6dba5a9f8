/*
 * Lists and extracts the entries of an in-memory archive through libarchive, which reads strictly
 * forwards. The constructor makes one pass over the headers to collect names and apply the limits
 * to declared sizes; each read then opens a new handle and walks to the wanted name. Both passes
 * normalise names in next_entry under a UTF-8 locale, so a name from the list matches again when
 * it is read. Handles close themselves, including when an error is thrown.
 */
#include "comic/libarchive_reader.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include "archive/archive_path.hpp"
#include "comic/utf8_locale.hpp"
#include "util/ascii.hpp"

namespace pelio::comic {
namespace {

struct ArchiveFree {
  void operator()(struct archive* handle) const { archive_read_free(handle); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveFree>;

// libarchive's text for the last failure; it has none for some.
std::string error_text(struct archive* handle) {
  const char* text = archive_error_string(handle);
  return text != nullptr ? text : "unknown error";
}

// A failure to read an entry's header: archives of a kind libarchive
// cannot read are told apart from damaged ones.
archive::ArchiveError header_failure(struct archive* handle) {
  // The reason is told from words in libarchive's message, so these tests depend on its wording.
  const std::string text = error_text(handle);
  const std::string lower = util::ascii_lower(text);
  if (lower.find("solid") != std::string::npos) return archive::ArchiveError("this kind of RAR archive is not supported");
  if (lower.find("encrypt") != std::string::npos) return archive::ArchiveError("the archive is password-protected");
  return archive::ArchiveError("damaged archive: " + text);
}

// libarchive reads straight from this memory without copying it, so the blob must outlive the
// handle; the reader's bytes_ sees to that.
ArchivePtr open_reader(const shell::Blob& bytes) {
  ArchivePtr handle(archive_read_new());
  if (!handle) throw archive::ArchiveError("out of memory");
  archive_read_support_format_rar(handle.get());
  archive_read_support_format_rar5(handle.get());
  archive_read_support_format_7zip(handle.get());
  archive_read_support_format_tar(handle.get());
  // Filters undo compression around the archive, so a compressed tar opens as well as a plain one.
  archive_read_support_filter_all(handle.get());
  const auto view = bytes.view();
  if (archive_read_open_memory(handle.get(), view.data(), view.size()) != ARCHIVE_OK)
    throw archive::ArchiveError("not a readable archive: " + error_text(handle.get()));
  return handle;
}

// The next file entry's normalised name; nullopt at the end. Folders and
// names that escape the root come back as empty strings.
std::optional<std::string> next_entry(struct archive* handle, struct archive_entry*& entry) {
  const int status = archive_read_next_header(handle, &entry);
  if (status == ARCHIVE_EOF) return std::nullopt;
  // Worse results have lower codes: a warning still leaves a usable entry, and only what lies
  // below it is a failure.
  if (status < ARCHIVE_WARN) throw header_failure(handle);
  if (archive_entry_filetype(entry) != AE_IFREG) return std::string();
  // The UTF-8 name is null when it cannot be converted; the raw name is tried next.
  const char* raw = archive_entry_pathname_utf8(entry);
  if (raw == nullptr) raw = archive_entry_pathname(entry);
  if (raw == nullptr) return std::string();
  // A refused path becomes an empty string and not nullopt, which would end the caller's loop
  // early.
  return archive::normalize_entry_path(raw).value_or(std::string());
}

}  // namespace

LibarchiveReader::LibarchiveReader(shell::BlobPtr bytes, archive::ArchiveLimits limits)
    : bytes_(std::move(bytes)), limits_(limits) {
  // Must come before the first header is read, because names are converted while the archive is
  // walked.
  const ScopedUtf8Locale utf8;
  const ArchivePtr handle = open_reader(*bytes_);
  struct archive_entry* entry = nullptr;
  uint64_t total = 0;
  size_t count = 0;
  while (const auto name = next_entry(handle.get(), entry)) {
    // Counted before empty names are skipped, so folders and refused paths use up the limit too.
    if (++count > limits_.max_entries) throw archive::ArchiveError("the archive holds more than " + std::to_string(limits_.max_entries) + " entries");
    if (name->empty()) continue;
    // Some archives declare no size; such an entry adds 0 here and is held to the limit while it
    // is read.
    const uint64_t size = archive_entry_size_is_set(entry) ? uint64_t(archive_entry_size(entry)) : 0;
    names_.push_back(*name);
    if (size > limits_.max_entry_size) {
      // The early continue also keeps its size out of the total.
      too_large_.insert(*name);  // listed, refused when read; other pages stay readable
      continue;
    }
    total += size;
    if (total > limits_.max_total_size) throw archive::ArchiveError("the archive is too large once unpacked");
  }
}

std::string LibarchiveReader::read(const std::string& name) const {
  if (too_large(name)) throw archive::ArchiveError("an entry is too large");
  const ScopedUtf8Locale utf8;
  const ArchivePtr handle = open_reader(*bytes_);
  struct archive_entry* entry = nullptr;
  while (const auto found = next_entry(handle.get(), entry)) {
    // Moving to the next header skips this entry's data. If a name occurs twice, the first one is
    // returned.
    if (*found != name) continue;
    std::string out;
    char buffer[64 * 1024];
    for (;;) {
      const la_ssize_t got = archive_read_data(handle.get(), buffer, sizeof buffer);
      if (got < 0) throw archive::ArchiveError("damaged entry: " + error_text(handle.get()));
      if (got == 0) return out;
      // Checked against the bytes really unpacked, before they are appended, since the declared
      // size may be absent or wrong.
      if (out.size() + size_t(got) > limits_.max_entry_size) throw archive::ArchiveError("an entry is too large");
      out.append(buffer, size_t(got));
    }
  }
  throw archive::ArchiveError("no such entry: " + name);
}

}  // namespace pelio::comic
