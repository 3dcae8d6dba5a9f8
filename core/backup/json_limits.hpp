#pragma once
#include <cstddef>
#include <string_view>

namespace pelio::backup {

// A backup of a large library with every cover and book text stays far below this.
constexpr size_t kMaxBackupBytes = size_t{512} << 20;
// A backup nests four levels (document, list, record, tag list); hand-made
// ones may add a few.
constexpr size_t kMaxBackupDepth = 64;

// Throws BackupError when `text` is longer than `max_bytes` or nests arrays
// and objects deeper than `max_depth`. Scans the text once without parsing
// it, so a hostile file is refused before any memory is spent on it.
void check_json_limits(std::string_view text, size_t max_bytes = kMaxBackupBytes, size_t max_depth = kMaxBackupDepth);

// The same size rule for a file not yet read.
void check_backup_size(size_t bytes, size_t max_bytes = kMaxBackupBytes);

}  // namespace pelio::backup
