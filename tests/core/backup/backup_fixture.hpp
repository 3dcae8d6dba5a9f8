/*
 * Gives a backup test a throwaway library and a repeatable export of it. A test fills the records
 * and texts, exports them as text, and merges that text through the stores of the same or another
 * Library.
 */
#pragma once
#include <sstream>
#include <string>

#include "../storage/temp_folder.hpp"
#include "backup/backup_merge.hpp"
#include "backup/backup_writer.hpp"
#include "storage/full_text_store.hpp"
#include "storage/library_store.hpp"

namespace pelio::backup::testing {

// A data folder with its own library database and book file store.
struct Library {
  // Stays the first member: the database path is built from it, and reverse destruction closes the
  // database before the folder goes.
  storage::testing::TempFolder folder;
  storage::LibraryDatabase database{folder.path() / "pelio.db"};
  storage::LibraryStore records{database};
  storage::FullTextStore texts{database};
  BackupStores stores() { return {database, folder.path() / "books"}; }
};

inline std::string cover(char fill = 'A') { return "data:image/jpeg;base64," + std::string(400, fill) + "=="; }

inline std::string backup_text(Library& library, const Json& settings = Json::object()) {
  std::ostringstream out;
  // The fixed time, 2025-01-01T00:00:00.123Z, lets two exports be compared whole.
  write_backup(library.database, settings, out, {}, Clock::time_point(std::chrono::milliseconds(1735689600123)));
  return out.str();
}

}  // namespace pelio::backup::testing
