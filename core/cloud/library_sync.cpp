/*
 * Produces the backup text of the local library and merges a pulled backup into it. The merge
 * compares each remote book with the local last-opened times, filters the parsed backup in place
 * and hands what is left to `backup::merge_backup`. The page's part of the backup is returned to
 * the caller instead of being applied here.
 */
#include "cloud/library_sync.hpp"

#include <map>
#include <sstream>

#include "backup/backup_merge.hpp"
#include "backup/backup_writer.hpp"

namespace pelio::cloud {
namespace {

// A NULL time is stored as 0, so a book without one still appears in the map; absence from the map
// means there is no record.
std::map<std::string, int64_t> last_opened_by_id(storage::LibraryDatabase& database) {
  return database.with_connection([](storage::Connection& db) {
    std::map<std::string, int64_t> found;
    auto rows = db.prepare("SELECT id, last_opened FROM library");
    while (rows.step()) found[rows.column_text(0)] = rows.column_type(1) == SQLITE_NULL ? 0 : rows.column_int(1);
    return found;
  });
}

// A missing or non-numeric time counts as 0, matching how a local NULL is read.
int64_t entry_last_opened(const nlohmann::json& entry) {
  const auto it = entry.find("lastOpened");
  return it != entry.end() && it->is_number() ? it->get<int64_t>() : 0;
}

}  // namespace

std::string build_library_backup(LocalLibrary& library) {
  std::ostringstream out;
  backup::write_backup(library.database, library.settings.entries(), out);
  return out.str();
}

std::set<std::string> library_book_ids(storage::LibraryDatabase& database) {
  std::set<std::string> ids;
  for (const auto& [id, opened] : last_opened_by_id(database)) ids.insert(id);
  return ids;
}

PulledBackup merge_pulled_backup(LocalLibrary& library, const std::string& text, const std::set<std::string>& known_books) {
  backup::BackupFile remote = backup::read_backup(text);
  const auto local = last_opened_by_id(library.database);
  PulledBackup result;
  std::vector<nlohmann::json> taken;
  std::set<std::string> deleted;
  for (auto& entry : remote.books) {
    const std::string id = entry.value("id", "");
    const auto here = local.find(id);
    // A tie keeps the local record: 500 here against 500 remote stays, against 700 the remote
    // entry is taken.
    const bool newer_here = here != local.end() && here->second >= entry_last_opened(entry);
    // An id missing here and not in `known_books` is new from elsewhere, so it is taken.
    const bool deleted_here = here == local.end() && known_books.count(id) > 0;
    if (deleted_here) deleted.insert(id);
    if (newer_here || deleted_here) {
      ++result.books_kept_local;
      continue;
    }
    taken.push_back(std::move(entry));
  }
  remote.books = std::move(taken);
  // Texts and folders are filtered for deleted books alone; those of books kept for a newer local
  // record still reach the merge.
  std::erase_if(remote.full_texts, [&](const auto& text_of) { return deleted.count(text_of.first) > 0; });
  std::erase_if(remote.book_folders, [&](const auto& folder_of) { return deleted.count(folder_of.first) > 0; });
  const backup::MergeCounts counts = backup::merge_backup({library.database, library.books_dir}, remote);
  result.books_added = counts.books_added;
  // Moved out last, since the merge above still reads `remote`.
  result.page_parts = std::move(remote.page_parts);
  return result;
}

}  // namespace pelio::cloud
