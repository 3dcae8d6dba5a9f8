#pragma once
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "shell/settings_store.hpp"
#include "storage/library_database.hpp"

namespace pelio::cloud {

// The local library a cloud sync mirrors: the database, the book file store
// and the settings file the page mirrors its settings map into.
struct LocalLibrary {
  storage::LibraryDatabase& database;
  std::filesystem::path books_dir;
  shell::SettingsFile& settings;
};

// The whole local backup document, two-space indented.
std::string build_library_backup(LocalLibrary& library);

// The ids of the library records.
std::set<std::string> library_book_ids(storage::LibraryDatabase& database);

struct PulledBackup {
  nlohmann::json page_parts;  // for the page's settings map
  size_t books_added = 0;
  size_t books_kept_local = 0;  // remote entries not taken (read here more recently, or deleted here)
};

// Merges a pulled backup into the library. A book read here at least as
// recently as in the remote copy keeps its local record (position and
// status are not rolled back), and a book that the last sync knew but that
// is gone from the library now was deleted here and is not brought back.
// Throws backup::BackupError for a file that is not a usable backup.
PulledBackup merge_pulled_backup(LocalLibrary& library, const std::string& text, const std::set<std::string>& known_books);

}  // namespace pelio::cloud
