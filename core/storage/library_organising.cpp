/*
 * Rewrites the folder or subject list of many library records at once, each change in a single
 * transaction. A folder edit is one UPDATE whose row count is the answer. Subjects are JSON text,
 * so their new lists are computed first and then written back record by record.
 */
#include "storage/library_organising.hpp"

#include <stdexcept>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace pelio::storage {
namespace {

// SQLite keeps this count for the latest completed write on the connection, leaving out rows
// changed by triggers, so read it before another write runs.
size_t changed_rows(Connection& db) { return static_cast<size_t>(sqlite3_changes64(db.handle())); }

// Records whose subjects hold `subject`, with their lists minus it. Lists
// that are not valid JSON arrays carry nothing and are left alone.
std::vector<std::pair<std::string, std::string>> lists_without(Connection& db, const std::string& subject) {
  // CASE tests the JSON first because json_each raises an error on malformed text, which would
  // fail the whole query.
  auto query = db.prepare(
      "SELECT id, subjects FROM library WHERE CASE WHEN json_valid(subjects) AND json_type(subjects) = 'array'"
      " THEN EXISTS (SELECT 1 FROM json_each(library.subjects) WHERE type = 'text' AND value = ?1) ELSE 0 END");
  query.bind(1, std::string_view(subject));
  std::vector<std::pair<std::string, std::string>> changes;
  while (query.step()) {
    const auto list = nlohmann::json::parse(query.column_text(1), nullptr, false);
    if (!list.is_array()) continue;
    auto kept = nlohmann::json::array();
    for (const auto& item : list) {
      // Repeats of the subject go too: ["a","b","a"] without "a" becomes ["b"].
      if (!(item.is_string() && item.get_ref<const std::string&>() == subject)) kept.push_back(item);
    }
    changes.emplace_back(query.column_text(0), kept.dump());
  }
  return changes;
}

}  // namespace

size_t rename_folder(LibraryDatabase& database, const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) throw std::invalid_argument("A folder name cannot be empty");
  return database.with_connection([&](Connection& db) {
    Transaction transaction(db);
    // When `to` already holds records the two folders merge, and a later rename moves them
    // together.
    db.prepare("UPDATE library SET folder = ?2 WHERE folder = ?1")
        .bind(1, std::string_view(from))
        .bind(2, std::string_view(to))
        .run();
    const size_t moved = changed_rows(db);
    transaction.commit();
    return moved;
  });
}

size_t clear_folder(LibraryDatabase& database, const std::string& name) {
  if (name.empty()) return 0;
  return database.with_connection([&](Connection& db) {
    Transaction transaction(db);
    db.prepare("UPDATE library SET folder = NULL WHERE folder = ?").bind(1, std::string_view(name)).run();
    const size_t cleared = changed_rows(db);
    transaction.commit();
    return cleared;
  });
}

size_t remove_subject(LibraryDatabase& database, const std::string& subject) {
  return database.with_connection([&](Connection& db) {
    Transaction transaction(db);
    // The new lists are gathered before the first UPDATE, so the SELECT is not walking rows while
    // they are rewritten.
    const auto changes = lists_without(db, subject);
    auto update = db.prepare("UPDATE library SET subjects = ? WHERE id = ?");
    for (const auto& [id, subjects] : changes) {
      // SQLite refuses new bindings on a statement that has been stepped but not reset.
      update.reset();
      update.bind(1, std::string_view(subjects)).bind(2, std::string_view(id)).run();
    }
    transaction.commit();
    return changes.size();
  });
}

}  // namespace pelio::storage
