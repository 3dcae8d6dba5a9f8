#include "storage/library_store.hpp"

namespace pelio::storage {
namespace {

std::string insert_sql() {
  std::string placeholders;
  // One placeholder per column: plain ? marks are numbered from 1 in order, matching bind_record.
  for (size_t i = 0; i < library_column_count(); ++i) placeholders += i ? ", ?" : "?";
  return "INSERT OR REPLACE INTO library (" + library_columns() + ") VALUES (" + placeholders + ")";
}

}  // namespace

// `rest` is pasted into the SQL as it stands, so values belong in ? parameters and not in this
// text.
std::string select_records_sql(std::string_view rest) {
  return "SELECT " + library_record_columns() + " FROM library AS l LEFT JOIN library_covers AS c ON c.id = l.id " +
         std::string(rest);
}

Json read_record(Connection& db, const std::string& id) {
  static const std::string sql = select_records_sql("WHERE l.id = ?");
  auto query = db.prepare_cached(sql);
  query->bind(1, std::string_view(id));
  return query->step() ? record_from_row(*query) : Json(nullptr);
}

// Replaces the record rather than merging it: a field left out takes its default, and a missing
// cover clears the stored one. Do not pass in a record from the listing reads, as its shortened
// pictures would overwrite the full ones.
void write_record(Connection& db, const Json& record) {
  static const std::string sql = insert_sql();
  // Parameters 1, 12 and 22 of bind_record: the id and the two pictures.
  // An unchanged picture is not written again.
  static const std::string covers_sql =
      "INSERT INTO library_covers (id, cover, custom_cover) VALUES (?1, ?12, ?22) "
      "ON CONFLICT(id) DO UPDATE SET cover = excluded.cover, custom_cover = excluded.custom_cover "
      "WHERE cover IS NOT excluded.cover OR custom_cover IS NOT excluded.custom_cover";
  // A savepoint can nest inside a transaction the caller already holds, where a second BEGIN would
  // fail.
  Savepoint savepoint(db);
  {
    auto insert = db.prepare_cached(sql);
    bind_record(*insert, record, Pictures::Unbound);
    insert->run();
  }
  {
    auto covers = db.prepare_cached(covers_sql);
    bind_record(*covers, record);
    covers->run();
  }
  savepoint.release();
}

Json LibraryStore::get(const std::string& id) {
  return database_.with_connection([&](Connection& db) { return read_record(db, id); });
}

Json LibraryStore::get_all() {
  static const std::string sql = select_records_sql("ORDER BY l.last_opened DESC");
  return database_.with_connection([&](Connection& db) {
    auto query = db.prepare_cached(sql);
    Json records = Json::array();
    while (query->step()) records.push_back(record_from_row(*query));
    return records;
  });
}

Json LibraryStore::get_all_without_pictures() {
  // INDEXED BY makes preparation fail if the index is missing, instead of quietly scanning the
  // wide table. A column added to the listing must also join this index, or each row needs a table
  // lookup.
  static const std::string sql = "SELECT " + library_listing_columns() +
                                 " FROM library AS l INDEXED BY idx_library_listing"
                                 " LEFT JOIN library_pictures AS p ON p.id = l.id ORDER BY l.last_opened DESC";
  return database_.with_connection([&](Connection& db) {
    auto query = db.prepare(sql);
    Json records = Json::array();
    while (query.step()) records.push_back(record_from_row(query));
    return records;
  });
}

Json LibraryStore::get_without_pictures(const std::vector<std::string>& ids) {
  static const std::string sql = "SELECT " + library_listing_columns() +
                                 " FROM library AS l LEFT JOIN library_pictures AS p ON p.id = l.id WHERE l.id = ?";
  return database_.with_connection([&](Connection& db) {
    auto query = db.prepare_cached(sql);
    Json records = Json::array();
    // An id given twice yields its record twice.
    for (const auto& id : ids) {
      query->reset();
      query->bind(1, std::string_view(id));
      if (query->step()) records.push_back(record_from_row(*query));
    }
    return records;
  });
}

int64_t LibraryStore::count() {
  return database_.with_connection([](Connection& db) {
    auto query = db.prepare("SELECT count(*) FROM library");
    // count(*) without grouping gives exactly one row, even for an empty table, so the step needs
    // no check.
    query.step();
    return query.column_int(0);
  });
}

int64_t LibraryStore::read_through() {
  static const std::string sql = select_records_sql("");
  return database_.with_connection([&](Connection& db) {
    auto query = db.prepare_cached(sql);
    int64_t records = 0;
    // The record is built and dropped on purpose: this fetches every column, covers included,
    // which count(*) would not.
    for (; query->step(); ++records) record_from_row(*query);
    return records;
  });
}

Json LibraryStore::id_with_content_hash(const std::string& hash) {
  return database_.with_connection([&](Connection& db) -> Json {
    // Copies of a book can share a hash; the sort and LIMIT 1 pick the one opened last.
    auto query = db.prepare_cached("SELECT id FROM library WHERE content_hash = ? ORDER BY last_opened DESC LIMIT 1");
    query->bind(1, std::string_view(hash));
    return query->step() ? Json(query->column_text(0)) : Json(nullptr);
  });
}

Json LibraryStore::titles_for_keys(const std::vector<std::string>& keys) {
  static const std::string by_id = "SELECT coalesce(nullif(title, ''), name) FROM library WHERE id = ?";
  static const std::string by_name =
      "SELECT coalesce(nullif(title, ''), name) FROM library WHERE name = ? ORDER BY last_opened DESC LIMIT 1";
  return database_.with_connection([&](Connection& db) {
    Json titles = Json::object();
    for (const auto& key : keys) {
      // The id is tried first and a hit ends the search, so a file name equal to some other
      // record's id never wins. An empty title falls back to the name: title "" with name "a.epub"
      // gives "a.epub".
      for (const auto* sql : {&by_id, &by_name}) {
        auto query = db.prepare_cached(*sql);
        query->reset();
        query->bind(1, std::string_view(key));
        if (query->step()) {
          titles[key] = query->column_text(0);
          break;
        }
      }
    }
    return titles;
  });
}

void LibraryStore::put(const Json& record) {
  database_.with_connection([&](Connection& db) { write_record(db, record); });
}

void LibraryStore::remove(const std::string& id) {
  database_.with_connection([&](Connection& db) {
    db.prepare_cached("DELETE FROM library WHERE id = ?")->bind(1, std::string_view(id)).run();
  });
}

void LibraryStore::clear() {
  // Because the table has delete triggers, SQLite removes the rows one by one and the covers go
  // with them.
  database_.with_connection([](Connection& db) { db.prepare("DELETE FROM library").run(); });
}

}  // namespace pelio::storage
