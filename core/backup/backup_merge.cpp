#include "backup/backup_merge.hpp"

#include "backup/pending_import.hpp"
#include "storage/book_file_store.hpp"
#include "storage/library_store.hpp"
#include "util/utf.hpp"

namespace pelio::backup {
namespace {

using storage::Connection;

// The fields of a book entry, all of which replace the local values.
constexpr std::array<std::string_view, 15> kEntryFields = {
    "name",     "title",     "contentHash", "folder",     "subjects", "fileType", "size",      "addedAt",
    "lastOpened", "lastPage", "totalPages", "wordCount", "cover",     "readStatus", "id"};

bool merge_book(Connection& db, const storage::BookFileStore& files, const Json& entry) {
  const std::string id = entry["id"].get<std::string>();
  Json record = storage::read_record(db, id);
  if (record.is_null()) {
    record = entry;
    record["needsReopen"] = true;
    storage::write_record(db, record);
    return true;
  }
  const bool reopen = record["needsReopen"].get<bool>() && !files.exists(id);
  // The place inside the page belongs to the local page; a backup's other page drops it.
  if (record["lastPage"] != entry["lastPage"]) record["lastLocation"] = nullptr;
  for (const auto field : kEntryFields) {
    // An entry without a usable cover (none, or one refused as not an
    // image) leaves the local picture alone rather than erasing it.
    if (field == "cover" && entry["cover"].is_null()) continue;
    record[std::string(field)] = entry[std::string(field)];
  }
  record["needsReopen"] = reopen;
  storage::write_record(db, record);
  return false;
}

size_t set_missing_folders(Connection& db, const BackupFile& backup) {
  size_t changed = 0;
  auto update = db.prepare("UPDATE library SET folder = ? WHERE id = ? AND (folder IS NULL OR folder = '')");
  for (const auto& [id, folder] : backup.book_folders) {
    update.bind(1, std::string_view(folder)).bind(2, std::string_view(id)).run();
    changed += static_cast<size_t>(sqlite3_changes(db.handle()));
    update.reset();
  }
  return changed;
}

// Answers whether the text was written. A stored text that starts with the
// backup's is left alone: it is the same text, or the whole book of which a
// backup carries only the start; rewriting it would index the whole book
// again for nothing (most of the cost of importing the same backup twice),
// or cut the book short. A text that is written drops the stored page
// offsets, which belonged to the text it replaces.
bool put_text(Connection& db, const std::string& id, const std::string& text) {
  auto statement = db.prepare_cached(
      "INSERT INTO full_texts (id, text, full_length) VALUES (?1, ?2, ?3) "
      "ON CONFLICT(id) DO UPDATE SET text = excluded.text, full_length = excluded.full_length, page_offsets = NULL "
      "WHERE substr(CAST(full_texts.text AS BLOB), 1, length(CAST(?2 AS BLOB))) IS NOT CAST(?2 AS BLOB)");
  statement->bind(1, std::string_view(id))
      .bind(2, std::string_view(text))
      .bind(3, static_cast<int64_t>(util::utf16_length(text)))
      .run();
  return sqlite3_changes(db.handle()) > 0;
}

}  // namespace

MergeCounts merge_backup(const BackupStores& stores, const BackupFile& backup,
                         const std::function<void(size_t, size_t)>& progress, std::string_view commit_token) {
  MergeCounts counts;
  counts.books_skipped = backup.skipped_books;
  const storage::BookFileStore files(stores.books_dir);
  const size_t total = backup.books.size() + backup.full_texts.size();
  size_t done = 0;
  stores.database.with_connection([&](Connection& db) {
    storage::Transaction transaction(db);
    for (const auto& entry : backup.books) {
      if (merge_book(db, files, entry)) {
        ++counts.books_added;
      } else {
        ++counts.books_updated;
      }
      if (progress) progress(++done, total);
    }
    counts.folders_set = set_missing_folders(db, backup);
    for (const auto& [id, text] : backup.full_texts) {
      if (put_text(db, id, text)) ++counts.full_texts;
      if (progress) progress(++done, total);
    }
    if (!commit_token.empty()) record_import_commit(db, commit_token);
    transaction.commit();
  });
  return counts;
}

AppliedBackup apply_backup(const BackupStores& stores, std::string_view json,
                           const std::function<void(size_t, size_t)>& progress) {
  BackupFile backup = read_backup(json);
  AppliedBackup applied;
  applied.counts = merge_backup(stores, backup, progress);
  applied.version = backup.version;
  applied.exported_at = backup.exported_at;
  applied.page_parts = std::move(backup.page_parts);
  return applied;
}

}  // namespace pelio::backup
