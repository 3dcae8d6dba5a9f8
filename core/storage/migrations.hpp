#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "storage/sqlite_connection.hpp"

namespace pelio::storage {

// One "up" step of the library database schema.
struct Migration {
  int version;
  std::string_view description;
  std::string_view sql;
};

// The schema of pelio.db, in version order: 1 library/highlights/bookmarks/
// sessions tables, 2 read_status, 3 custom_cover, 4 the full-text store,
// 5 an index for the most-recently-opened order, 6 and 7 the listing
// without pictures and the folder index, 8 full-text lengths and trigrams,
// 9 covers in their own table, 10 backup import tokens, 11 page offsets of
// full texts, 12 the place inside the last page.
std::span<const Migration> library_migrations();

// Applies, in version order, every migration not yet recorded in the
// database's table of applied versions, each in its own transaction
// together with its record. Throws SqliteError naming the failed version.
void apply_migrations(Connection& connection, std::span<const Migration> migrations);

// The versions recorded as applied, ascending.
std::vector<int> applied_versions(Connection& connection);

}  // namespace pelio::storage
