#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "backup/backup_reader.hpp"
#include "storage/library_database.hpp"

namespace pelio::backup {

// The stores a backup is folded into: the library database and the book
// file store (which tells the records whose bytes are kept).
struct BackupStores {
  storage::LibraryDatabase& database;
  std::filesystem::path books_dir;
};

// What a merge changed in the library database.
struct MergeCounts {
  size_t books_added = 0;    // new library records
  size_t books_updated = 0;  // existing records given the backup's values
  size_t books_skipped = 0;  // entries refused (bad id, repeated id)
  size_t folders_set = 0;    // records without a folder given one by bookFolders
  size_t full_texts = 0;     // texts written (a text equal to the stored one is not)
};

// Folds the checked backup into the library, in one transaction: a failure
// anywhere leaves the database as it was.
// - A book entry whose id has no record becomes a new record without bytes
//   that needs reopening. A record that exists takes the entry's fields and
//   keeps those the entry does not carry (custom cover, author, Gutenberg
//   id, bundle origin, stored-file flag, and its cover when the entry has
//   none); it needs reopening only if it did and has no bytes in the book
//   file store.
// - bookFolders gives its folder to an existing record that has none.
// - Each full text replaces the stored text of that id (an equal one is
//   left as it is).
// Called with `progress`, as (done, total) steps. A `commit_token` is
// recorded in the same transaction (see pending_import.hpp).
MergeCounts merge_backup(const BackupStores& stores, const BackupFile& backup,
                         const std::function<void(size_t, size_t)>& progress = {},
                         std::string_view commit_token = {});

// A backup read and merged: the counts, and the parts the page keeps in its
// settings map (see BackupFile::page_parts) for it to merge.
struct AppliedBackup {
  MergeCounts counts;
  int64_t version = 0;
  std::optional<std::string> exported_at;
  Json page_parts;
};

// read_backup then merge_backup. Throws BackupError for a file that is not
// a usable backup (nothing changed) and storage::SqliteError when the
// database fails (nothing changed).
AppliedBackup apply_backup(const BackupStores& stores, std::string_view json,
                           const std::function<void(size_t, size_t)>& progress = {});

}  // namespace pelio::backup
