#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "backup/backup_format.hpp"
#include "storage/library_database.hpp"
#include "storage/sqlite_connection.hpp"

namespace pelio::backup {

// A backup import changes two stores: core merges the books into the
// library database, the page merges the rest (highlights, bookmarks, lists,
// settings) into its settings file. So that a kill between the two keeps
// both or neither, the page's parts are written to this file in the data
// folder before the database commit, and the commit records the import's
// token. The file stays until the page has its parts saved; at the next
// start a file whose token was committed is handed to the page again, and
// one whose commit never happened is dropped with the import it belonged to.
inline constexpr std::string_view kPendingImportFile = "pelio-import.pending";

struct PendingImport {
  std::string token;
  Json parts;  // as BackupFile::page_parts
};

// A fresh token: 32 random hex digits.
std::string new_import_token();

// Writes the pending file atomically. Throws when it cannot be written.
void write_pending_import(const std::filesystem::path& data_dir, const PendingImport& pending);

// Inside the import's database transaction: records that `token` committed.
void record_import_commit(storage::Connection& db, std::string_view token);

// At start, or whenever the page asks: the pending import when its
// database commit happened. A pending file without a commit (the import was
// cut short before it) is removed; so is one that cannot be read.
std::optional<PendingImport> committed_pending_import(const std::filesystem::path& data_dir,
                                                      storage::LibraryDatabase& database);

// The page has saved the parts of import `token`: the pending file goes.
// A file of another import is left alone.
void settle_pending_import(const std::filesystem::path& data_dir, storage::LibraryDatabase& database,
                           std::string_view token);

// Removes the pending file of `token` (an import that failed before its commit).
void drop_pending_import(const std::filesystem::path& data_dir, std::string_view token);

}  // namespace pelio::backup
