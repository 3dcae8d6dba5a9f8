#pragma once
#include <string>
#include <vector>

#include "storage/library_database.hpp"

namespace pelio::library {

// What the library view needs of a record to filter, order and group it,
// read without the rest of the row. Missing texts read as empty, `title`
// keeps apart a missing title (falls back to the name) from an empty one.
struct ShelfBook {
  std::string id;
  std::string sort_title;  // title, or the file name when the record has none
  std::string section;     // folder, else automatic theme, else "Uncategorised"
  std::string read_status;
  std::string subjects_json;
  double last_opened = 0;
  double added_at = 0;
  double progress = 0;  // last page / total pages, 0 without a page count
  bool from_pel = false;

  bool has_subject(const std::string& subject) const;
};

inline constexpr const char* kUncategorised = "Uncategorised";

// Every record, most recently opened first.
std::vector<ShelfBook> read_shelf(storage::LibraryDatabase& database);

// A number that changes whenever another connection has changed the
// database since this one last looked (SQLite's data_version).
long long database_version(storage::LibraryDatabase& database);

}  // namespace pelio::library
