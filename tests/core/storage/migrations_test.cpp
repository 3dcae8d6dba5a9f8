/*
 * Builds library database files in a temporary folder and checks what the schema migrations make
 * of them. Tests either run apply_migrations on a plain Connection, often to stop at an older
 * version, or go through LibraryDatabase, which opens and migrates the file at its first use. The
 * result is then mostly read through a second connection, so it is judged by what reached the file
 * and not by the state of the object that wrote it. The failure cases check that errors surface,
 * that damaged files stay untouched and that a later use tries again.
 */
#include "storage/migrations.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "storage/library_database.hpp"
#include "storage/library_store.hpp"
#include "temp_folder.hpp"
#include "util/atomic_file.hpp"
#include "util/read_file.hpp"

namespace pelio::storage {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class MigrationsTest : public ::testing::Test {
 protected:
  std::filesystem::path db_file() const { return folder_.path() / "config" / "pelio.db"; }

  // Opens the file a second time, the way another tool would look at it.
  Connection inspect() const { return Connection::open(db_file()); }

  static std::vector<std::string> column_names(Connection& db, const std::string& table) {
    auto query = db.prepare("SELECT name FROM pragma_table_info(?) ORDER BY cid");
    query.bind(1, std::string_view(table));
    std::vector<std::string> names;
    while (query.step()) names.push_back(query.column_text(0));
    return names;
  }

  // Version order lets two results be compared element by element.
  static std::vector<int64_t> applied_times(Connection& db) {
    auto query = db.prepare("SELECT applied_at FROM pelio_schema_migrations ORDER BY version");
    std::vector<int64_t> times;
    while (query.step()) times.push_back(query.column_int(0));
    return times;
  }

  // The empty callback is enough to force the open and the migrations, because LibraryDatabase
  // does nothing on disk until a connection is asked for.
  static void open_now(LibraryDatabase& database) {
    database.with_connection([](Connection&) {});
  }

  // GoogleTest builds a new fixture for each test, so every test starts without a database file.
  testing::TempFolder folder_;
};

TEST_F(MigrationsTest, RunsPendingMigrationsInVersionOrderOnceEach) {
  // SQLite creates a missing database file but not a missing folder, so the folder has to exist
  // before a plain Connection opens the file.
  std::filesystem::create_directories(db_file().parent_path());
  auto db = Connection::open(db_file());
  db.execute("CREATE TABLE log (version INTEGER)");
  const Migration listed_out_of_order[] = {
      {3, "third", "INSERT INTO log VALUES (3);"},
      {1, "first", "INSERT INTO log VALUES (1);"},
      {2, "second", "INSERT INTO log VALUES (2);"},
  };
  apply_migrations(db, listed_out_of_order);
  // The second run must find all three versions recorded. If it ran them again, the log would read
  // 1, 2, 3, 1, 2, 3.
  apply_migrations(db, listed_out_of_order);

  // Nothing is deleted from log, so rowid order is the order in which the migrations ran.
  auto log = db.prepare("SELECT version FROM log ORDER BY rowid");
  std::vector<int64_t> runs;
  while (log.step()) runs.push_back(log.column_int(0));
  EXPECT_THAT(runs, ElementsAre(1, 2, 3));
  EXPECT_THAT(applied_versions(db), ElementsAre(1, 2, 3));
}

TEST_F(MigrationsTest, FailedMigrationIsRolledBackAndNotRecorded) {
  std::filesystem::create_directories(db_file().parent_path());
  auto db = Connection::open(db_file());
  // The first statement of migration 2 succeeds and creates table b before the second one fails.
  // Only a rollback of the whole migration makes b disappear again.
  const Migration migrations[] = {
      {1, "good", "CREATE TABLE a (x INTEGER);"},
      {2, "half done", "CREATE TABLE b (x INTEGER); INSERT INTO missing VALUES (1);"},
  };
  try {
    apply_migrations(db, migrations);
    FAIL() << "a failing migration must throw";
  } catch (const SqliteError& error) {
    EXPECT_THAT(error.what(), HasSubstr("Migration 2 failed"));
    EXPECT_THAT(error.what(), HasSubstr("no such table: missing"));
  }
  // Migration 1 stays recorded, so each migration is committed on its own and not together with
  // the whole list.
  EXPECT_THAT(applied_versions(db), ElementsAre(1));
  EXPECT_THAT(column_names(db, "b"), ::testing::IsEmpty());
}

TEST_F(MigrationsTest, FreshDatabaseGetsWholeSchemaAndWal) {
  LibraryDatabase database(db_file());
  EXPECT_FALSE(std::filesystem::exists(db_file())) << "opened only on first use";
  open_now(database);

  auto db = inspect();
  EXPECT_THAT(applied_versions(db), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
  // The order counts as well as the names, so a migration that adds a column to library needs this
  // list extended at the matching place.
  EXPECT_THAT(column_names(db, "library"),
              ElementsAre("id", "name", "title", "author", "file_type", "size", "added_at", "last_opened",
                          "last_page", "total_pages", "word_count", "cover", "folder", "subjects", "content_hash",
                          "needs_reopen", "shell_fs", "from_pel", "pel_source", "gut_id", "read_status",
                          "custom_cover", "last_location"));
  for (const char* table : {"highlights", "bookmarks", "sessions", "full_texts", "full_texts_fts"}) {
    EXPECT_FALSE(column_names(db, table).empty()) << table;
  }
  // The name filter leaves out the indexes SQLite creates by itself for keys, which are named
  // sqlite_autoindex_.
  auto indexes = db.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'");
  ASSERT_TRUE(indexes.step());
  EXPECT_EQ(indexes.column_int(0), 7);

  // WAL mode is stored in the database file, so this second connection sees what LibraryDatabase
  // set.
  auto mode = db.prepare("PRAGMA journal_mode");
  ASSERT_TRUE(mode.step());
  EXPECT_EQ(mode.column_text(0), "wal");
}

TEST_F(MigrationsTest, ReopeningAppliesNothingAgain) {
  {
    LibraryDatabase first(db_file());
    open_now(first);
  }
  auto db = inspect();
  // Versions alone would look the same if the rows were written anew, so the recorded times are
  // compared too.
  const auto times_before = applied_times(db);
  {
    LibraryDatabase second(db_file());
    open_now(second);
  }
  EXPECT_THAT(applied_versions(db), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
  EXPECT_EQ(applied_times(db), times_before);
}

TEST_F(MigrationsTest, DatabaseAtVersionOneIsBroughtUpToDateKeepingItsRows) {
  std::filesystem::create_directories(db_file().parent_path());
  {
    auto old = Connection::open(db_file());
    // first(1) selects by position, so it means version 1 only while library_migrations() lists
    // its entries in ascending order.
    apply_migrations(old, library_migrations().first(1));
    old.execute("INSERT INTO library (id, name, last_page) VALUES ('kept', 'Kept.pdf', 7)");
  }
  LibraryDatabase database(db_file());
  open_now(database);

  auto db = inspect();
  EXPECT_THAT(applied_versions(db), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
  auto row = db.prepare("SELECT name, last_page, read_status, custom_cover, last_location FROM library WHERE id = 'kept'");
  ASSERT_TRUE(row.step());
  EXPECT_EQ(row.column_text(0), "Kept.pdf");
  EXPECT_EQ(row.column_int(1), 7);
  EXPECT_EQ(row.column_type(2), SQLITE_NULL);
  EXPECT_EQ(row.column_type(3), SQLITE_NULL);
  EXPECT_EQ(row.column_type(4), SQLITE_NULL);
  // The kept row has no cover at all, yet it must still get its row in library_pictures.
  EXPECT_TRUE(db.prepare("SELECT 1 FROM library_pictures WHERE id = 'kept'").step()) << "existing rows get stand-ins";
}

TEST_F(MigrationsTest, CorruptFileIsReportedAndNeverReplaced) {
  const std::string garbage(8192, 'x');
  util::write_file_atomically(db_file(), garbage);
  LibraryDatabase database(db_file());
  // The second attempt shows that the first neither replaced the file nor left the database
  // looking open.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // EXPECT_THROW checks only the type, so the inner handler compares the message and rethrows.
    EXPECT_THROW(
        {
          try {
            open_now(database);
          } catch (const SqliteError& error) {
            EXPECT_STREQ(error.what(), "file is not a database");
            throw;
          }
        },
        SqliteError);
  }
  EXPECT_EQ(util::read_file(db_file()), garbage);
}

TEST_F(MigrationsTest, CoversMoveOutOfTheLibraryRowsWithNothingLost) {
  const std::string long_cover = "data:image/jpeg;base64," + std::string(30000, 'Q') + "END";
  std::filesystem::create_directories(db_file().parent_path());
  {
    auto old = Connection::open(db_file());
    // At version 8 the pictures still sit in the library rows, which is why the insert below can
    // write them there.
    apply_migrations(old, library_migrations().first(8));
    old.prepare("INSERT INTO library (id, name, folder, cover, custom_cover) VALUES ('a', 'a.pdf', 'Sea', ?, 'data:x')")
        .bind(1, std::string_view(long_cover))
        .run();
    old.execute("INSERT INTO library (id, name, folder) VALUES ('bare', 'bare.pdf', 'Sea')");
  }
  LibraryDatabase database(db_file());
  LibraryStore library(database);
  const Json a = library.get("a");
  EXPECT_EQ(a.at("cover"), long_cover);
  EXPECT_EQ(a.at("customCover"), "data:x");
  EXPECT_EQ(a.at("folder"), "Sea");
  EXPECT_TRUE(library.get("bare").at("cover").is_null());

  auto db = inspect();
  // The -1 for a missing row cannot be mistaken for a real count.
  const auto count = [&db](const char* sql) {
    auto query = db.prepare(sql);
    return query.step() ? query.column_int(0) : -1;
  };
  EXPECT_EQ(count("SELECT count(*) FROM library WHERE cover IS NOT NULL OR custom_cover IS NOT NULL"), 0)
      << "the library rows hold no pictures any more";

  // The stand-ins of the listing follow the covers table from now on.
  const auto stand_in = [&] {
    for (const auto& record : library.get_all_without_pictures()) {
      if (record.at("id") == "a") return record.at("cover");
    }
    return Json("no record");
  };
  // A long cover is listed as its first 40 characters, its length and its last 200. Here the
  // length is 23 + 30000 + 3 = 30026, so the middle reads #30026# and the end is 197 times Q
  // followed by END.
  EXPECT_EQ(stand_in(), long_cover.substr(0, 40) + "#" + std::to_string(long_cover.size()) + "#" +
                            long_cover.substr(long_cover.size() - 200));
  Json changed = a;
  changed["cover"] = "data:image/png;base64,new";
  changed["folder"] = "Harbour";
  library.put(changed);
  // This cover has only 25 characters and is listed unshortened.
  EXPECT_EQ(stand_in(), "data:image/png;base64,new");
  EXPECT_EQ(library.get("a").at("folder"), "Harbour");
  library.remove("a");
  EXPECT_EQ(count("SELECT (SELECT count(*) FROM library_covers WHERE id = 'a') + "
                  "(SELECT count(*) FROM library_pictures WHERE id = 'a')"),
            0)
      << "a removed record leaves no pictures behind";
}

TEST_F(MigrationsTest, FailedOpenIsTriedAgainOnNextUse) {
  // A file where the configuration folder should be makes the open fail.
  const auto config = db_file().parent_path();
  util::write_file_atomically(config, std::string_view("not a folder"));
  LibraryDatabase database(db_file());
  EXPECT_THROW(open_now(database), SqliteError);

  std::filesystem::remove(config);
  // The same object has to succeed now, so a failed open must not be remembered.
  EXPECT_NO_THROW(open_now(database));
  auto db = inspect();
  EXPECT_THAT(applied_versions(db), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
}

}  // namespace
}  // namespace pelio::storage
