#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "backup/backup_format.hpp"
#include "storage/library_database.hpp"

namespace pelio::backup {

using Clock = std::chrono::system_clock;

// Called as the backup is written: `done` of `total` steps (books, then
// book texts).
using Progress = std::function<void(size_t done, size_t total)>;

// The lengths of what a backup holds, for the line that reports it.
struct BackupSummary {
  size_t books = 0;
  size_t highlights = 0;
  size_t bookmarks = 0;
  size_t folders = 0;
  size_t full_texts = 0;
};

// Writes the whole .pelio document to `out`, field by field in the format's
// order with two-space indentation: every library record as a book entry
// (covers included), the lists and settings of `settings` (the entries of
// pelio-settings.json, values as the page stores them), and the stored
// text of every library book. Records and texts are read in one read
// transaction and streamed one at a time, so the library is never held in
// memory at once. A list or setting that cannot be read is written as its
// empty value. Throws storage::SqliteError when the database cannot be
// read and std::ios_base::failure when `out` fails.
BackupSummary write_backup(storage::LibraryDatabase& database, const Json& settings, std::ostream& out,
                           const Progress& progress = {}, Clock::time_point now = Clock::now());

// "2025-01-01T00:00:00.000Z".
std::string iso_utc_millis(Clock::time_point moment);

// "pelio-backup-YYYY-MM-DD.pelio" for the UTC date of `moment`.
std::string backup_file_name(Clock::time_point moment);

// The parsed value of a settings entry: JSON text parsed, other values as
// they are; nullopt when absent or unparseable.
std::optional<OrderedJson> setting_value(const Json& settings, std::string_view key);

}  // namespace pelio::backup
