/*
 * Refuses JSON text by its byte count and then by its bracket depth, found in one pass that tracks
 * only strings and escapes.
 */
#include "backup/json_limits.hpp"

#include <string>

#include "backup/backup_format.hpp"

namespace pelio::backup {

void check_backup_size(size_t bytes, size_t max_bytes) {
  if (bytes > max_bytes) {
    throw BackupError("File is too large for a backup (over " + std::to_string(max_bytes >> 20) + " MB)");
  }
}

void check_json_limits(std::string_view text, size_t max_bytes, size_t max_depth) {
  check_backup_size(text.size(), max_bytes);
  size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and expose its brackets to the count.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > max_depth) throw BackupError("File is nested too deeply to be a backup");
        break;
      case ']':
      case '}':
        // A stray closing bracket must not wrap the unsigned depth; malformed text is left to the
        // parser.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
}

}  // namespace pelio::backup
