#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backup/backup_format.hpp"

namespace pelio::backup {

// A backup read from an untrusted file, every value checked. Whatever fails
// its rule is left out (a book with a bad id is counted in skipped_books).
struct BackupFile {
  int64_t version = 0;
  std::optional<std::string> exported_at;
  // Book entries with the format's fields, each of its type: text fields
  // are text or null, numbers finite whole numbers >= 0, `subjects` a list
  // of names, `cover` an image data URL or null.
  std::vector<Json> books;
  size_t skipped_books = 0;
  // Library id → folder name.
  std::vector<std::pair<std::string, std::string>> book_folders;
  // Library id → book text, cut to kMaxFullTextUnits.
  std::vector<std::pair<std::string, std::string>> full_texts;
  // The parts the page keeps in its settings map: highlights, bookmarks
  // (lists of objects with a text id), hlLabels (the four colours → text),
  // allTags, folders, subjects (lists of names), readingList (objects),
  // settings (fields of the format; typography only as numbers in range,
  // tokens only from their sets, else null) and bookSubjects (the subjects
  // named by the book entries).
  Json page_parts = Json::object();
};

// Parses and checks a backup. Throws BackupError when the text is too large
// or too deep, is not JSON, or lacks a true `_pelio` marker (kNotABackup).
BackupFile read_backup(std::string_view text);

// True for "data:image/<jpeg|png|gif|webp|avif>;base64,<base64>".
bool is_image_data_url(std::string_view url);

}  // namespace pelio::backup
