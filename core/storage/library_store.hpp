#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/library_database.hpp"
#include "storage/library_record.hpp"

namespace pelio::storage {

// Whole records on a connection the caller holds, for work that runs inside
// its own transaction. The covers live in a table of their own; these keep
// a record and its covers together.
// "SELECT <record columns> FROM library AS l LEFT JOIN library_covers AS c …"
// followed by `rest` (a WHERE or ORDER BY naming columns through l.).
std::string select_records_sql(std::string_view rest);
Json read_record(Connection& db, const std::string& id);  // the record, or null
void write_record(Connection& db, const Json& record);   // inserts or replaces it and its covers

// The five library operations over the `library` table. A database failure
// throws SqliteError with SQLite's message.
class LibraryStore {
 public:
  explicit LibraryStore(LibraryDatabase& database) : database_(database) {}

  Json get(const std::string& id);  // the record, or null
  Json get_all();                   // every record, most recently opened first
  // As get_all, with cover and customCover cut to short stand-ins (first 40
  // characters, length, last 200 characters) so that long pictures are never
  // read: for listings that show covers by URL.
  Json get_all_without_pictures();
  // The records of `ids` in that order, pictures cut as above; ids with no
  // record are left out.
  Json get_without_pictures(const std::vector<std::string>& ids);
  int64_t count();
  // Reads every record in full, as get_all would, without keeping them:
  // proves the whole table can be read. Answers the number of records.
  int64_t read_through();
  // The id of the most recently opened record holding a book with this
  // content fingerprint, or null.
  Json id_with_content_hash(const std::string& hash);
  // For each key, the title of the record whose id is that key, else of a
  // record whose file name is that key (its title, else its file name).
  // Keys matching no record are left out.
  Json titles_for_keys(const std::vector<std::string>& keys);
  void put(const Json& record);     // inserts or replaces the whole row
  void remove(const std::string& id);
  void clear();

 private:
  LibraryDatabase& database_;
};

}  // namespace pelio::storage
