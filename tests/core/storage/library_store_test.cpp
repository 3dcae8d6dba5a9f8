/*
 * Checks how library records pass between their JSON form and the table columns, with the defaults
 * for missing, empty or damaged values. Most tests write through the store and read back through
 * it, and some go around it with raw SQL to see the stored value or to plant one the store would
 * not write. Pictures live in a table of their own, so the helpers choose the table by column
 * name. The last test opens a database in a folder without write permission and expects reads to
 * work and changes to be refused.
 */
#include "storage/library_store.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "temp_folder.hpp"

namespace pelio::storage {
namespace {

using ::testing::ElementsAre;

class LibraryStoreTest : public ::testing::Test {
 protected:
  // The smallest record the store accepts: both id and name are required.
  static Json minimal(const std::string& id) { return {{"id", id}, {"name", id + ".pdf"}}; }

  // Writes SQL straight into the table, the way an older program or a
  // damaged file might have left a row.
  void raw(const std::string& sql) {
    database_.with_connection([&](Connection& db) { db.execute(sql); });
  }

  // The table a column is stored in: pictures are kept apart from the row.
  static std::string table_of(const std::string& name) {
    return name == "cover" || name == "custom_cover" ? "library_covers" : "library";
  }

  // The stored value of one column, read through the same database.
  Json column(const std::string& id, const std::string& name) {
    // The lambda names its return type because its branches return null, numbers and text.
    return database_.with_connection([&](Connection& db) -> Json {
      // A column name cannot be bound as a parameter, so it is joined into the SQL; the id is
      // bound.
      auto query = db.prepare("SELECT " + name + ", typeof(" + name + ") FROM " + table_of(name) + " WHERE id = ?");
      query.bind(1, std::string_view(id));
      // No expected value equals this text, so a missing row fails the comparison, even where null
      // is expected. A record without pictures must therefore still have its row in
      // library_covers.
      if (!query.step()) return "no row";
      // Goes by the type of the stored value, so a number kept as text would not compare equal to
      // the number.
      switch (query.column_type(0)) {
        case SQLITE_NULL: return nullptr;
        case SQLITE_INTEGER: return query.column_int(0);
        case SQLITE_FLOAT: return query.column_double(0);
        default: return query.column_text(0);
      }
    });
  }

  testing::TempFolder folder_;
  LibraryDatabase database_{folder_.path() / "pelio.db"};
  LibraryStore store_{database_};
};

TEST_F(LibraryStoreTest, FullRecordRoundTripsThroughItsSnakeCaseColumns) {
  const Json record = {
      {"id", "my_book_pdf_12345"}, {"name", "My Book.pdf"},   {"title", "My Book"},
      {"author", "A. Writer"},     {"fileType", "pdf"},        {"size", 12345},
      {"addedAt", 1700000000000},  {"lastOpened", 1700000500000}, {"lastPage", 42},
      {"totalPages", 300},         {"wordCount", 80000},       {"cover", "data:image/jpeg;base64,AAAA"},
      {"folder", "Novels"},        {"subjects", {"sea", "whales"}}, {"contentHash", "bbb59da3af939f7a"},
      {"needsReopen", true},       {"_shellFs", true},         {"_fromPel", true},
      {"_pelSource", "Ann"},       {"gutId", 2701},            {"readStatus", "reading"},
      {"customCover", "data:image/jpeg;base64,BBBB"}, {"lastLocation", "epubcfi(/6/4!/4/2/1:0)"},
  };
  store_.put(record);

  // Stored and read values differ in two kinds of field: subjects are kept as JSON text, and flags
  // as 0 or 1.
  const struct {
    const char* field;
    const char* column;
    Json stored;
  } mapping[] = {
      {"id", "id", "my_book_pdf_12345"},
      {"name", "name", "My Book.pdf"},
      {"title", "title", "My Book"},
      {"author", "author", "A. Writer"},
      {"fileType", "file_type", "pdf"},
      {"size", "size", 12345},
      {"addedAt", "added_at", 1700000000000},
      {"lastOpened", "last_opened", 1700000500000},
      {"lastPage", "last_page", 42},
      {"totalPages", "total_pages", 300},
      {"wordCount", "word_count", 80000},
      {"cover", "cover", "data:image/jpeg;base64,AAAA"},
      {"folder", "folder", "Novels"},
      {"subjects", "subjects", R"(["sea","whales"])"},
      {"contentHash", "content_hash", "bbb59da3af939f7a"},
      {"needsReopen", "needs_reopen", 1},
      {"_shellFs", "shell_fs", 1},
      {"_fromPel", "from_pel", 1},
      {"_pelSource", "pel_source", "Ann"},
      {"gutId", "gut_id", 2701},
      {"readStatus", "read_status", "reading"},
      {"customCover", "custom_cover", "data:image/jpeg;base64,BBBB"},
      {"lastLocation", "last_location", "epubcfi(/6/4!/4/2/1:0)"},
  };
  const Json read = store_.get("my_book_pdf_12345");
  for (const auto& entry : mapping) {
    EXPECT_EQ(column("my_book_pdf_12345", entry.column), entry.stored) << entry.column;
    EXPECT_EQ(read.at(entry.field), record.at(entry.field)) << entry.field;
  }
  // A record read back also carries a "data" field, which has no column in the mapping and is null
  // here.
  EXPECT_TRUE(read.at("data").is_null());
  // The 23 mapped fields and "data" make 24. A field added to the store fails here until it is
  // listed above.
  EXPECT_EQ(read.size(), std::size(mapping) + 1) << read.dump();
}

TEST_F(LibraryStoreTest, MissingAndEmptyFieldsTakeTheirDefaults) {
  // Each case gives the value put in, the column value and the value read back. Zero is not
  // treated alike everywhere: size keeps 0, lastPage turns it into 1, and gutId stores NULL. Flags
  // go by truth, so "yes" is stored as 1.
  const struct {
    const char* field;
    Json written;  // null: the field is left out
    const char* column;
    Json stored;
    Json read;
  } cases[] = {
      {"title", "", "title", nullptr, nullptr},
      {"author", nullptr, "author", nullptr, nullptr},
      {"fileType", "", "file_type", nullptr, nullptr},
      {"size", nullptr, "size", 0, 0},
      {"lastOpened", 0, "last_opened", 0, 0},
      {"lastPage", 0, "last_page", 1, 1},
      {"lastPage", nullptr, "last_page", 1, 1},
      {"totalPages", false, "total_pages", 0, 0},
      {"cover", "", "cover", nullptr, nullptr},
      {"subjects", nullptr, "subjects", "[]", Json::array()},
      {"needsReopen", nullptr, "needs_reopen", 0, false},
      {"_shellFs", "yes", "shell_fs", 1, true},
      {"_fromPel", 0, "from_pel", 0, false},
      {"gutId", 0, "gut_id", nullptr, nullptr},
      {"readStatus", "", "read_status", nullptr, nullptr},
      {"customCover", nullptr, "custom_cover", nullptr, nullptr},
      {"lastLocation", "", "last_location", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // Starts again from the smallest record under the same id, so each case replaces the one
    // before and nothing carries over.
    Json record = minimal("b");
    if (!c.written.is_null()) record[c.field] = c.written;
    store_.put(record);
    EXPECT_EQ(column("b", c.column), c.stored) << c.field << " = " << c.written.dump();
    EXPECT_EQ(store_.get("b").at(c.field), c.read) << c.field << " = " << c.written.dump();
  }
}

TEST_F(LibraryStoreTest, StoredValuesAreReadWithTheirDefaults) {
  store_.put(minimal("b"));
  // These defaults apply on reading, whatever the column holds. Subjects that are not a JSON list
  // read as an empty list. An empty read_status reads as null while an empty title stays empty. In
  // the blob, the byte FF is not valid UTF-8 and comes back as the replacement character.
  const struct {
    const char* assignment;
    const char* field;
    Json read;
  } cases[] = {
      {"last_page = 0", "lastPage", 1},
      {"last_page = NULL", "lastPage", 1},
      {"size = NULL", "size", 0},
      {"word_count = NULL", "wordCount", 0},
      {"subjects = 'not json ['", "subjects", Json::array()},
      {"subjects = ''", "subjects", Json::array()},
      {"subjects = NULL", "subjects", Json::array()},
      {"subjects = '\"one\"'", "subjects", Json::array()},
      {"subjects = '[\"a\",\"b\"]'", "subjects", {"a", "b"}},
      {"needs_reopen = 2", "needsReopen", true},
      {"shell_fs = NULL", "_shellFs", false},
      {"read_status = ''", "readStatus", nullptr},
      {"custom_cover = ''", "customCover", nullptr},
      {"title = ''", "title", ""},
      {"cover = X'6869FF'", "cover", "hi\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    const std::string assignment = c.assignment;
    // The column name is the text before the first space, and it picks the table: "cover = ..."
    // updates library_covers, "size = ..." library.
    raw("UPDATE " + table_of(assignment.substr(0, assignment.find(' '))) + " SET " + assignment + " WHERE id = 'b'");
    EXPECT_EQ(store_.get("b").at(c.field), c.read) << c.assignment;
  }
}

TEST_F(LibraryStoreTest, PutReplacesTheWholeRow) {
  Json record = minimal("b");
  record["readStatus"] = "want";
  record["folder"] = "Shelf";
  store_.put(record);

  // Put does not merge: fields absent from the second record go back to their defaults.
  store_.put(minimal("b"));
  const Json read = store_.get("b");
  EXPECT_TRUE(read.at("readStatus").is_null());
  EXPECT_TRUE(read.at("folder").is_null());
}

TEST_F(LibraryStoreTest, RejectsRecordsTheTableCannotHold) {
  try {
    store_.put({{"id", "no-name"}});
    FAIL() << "a record without name must be rejected";
  } catch (const SqliteError& error) {
    // SQLite's own message, with table and column, must reach the caller unchanged.
    EXPECT_STREQ(error.what(), "NOT NULL constraint failed: library.name");
  }
  // A missing, empty or non-string id and a value that is not an object are refused as invalid
  // arguments, not as database errors.
  for (const Json& bad : {Json{{"name", "x.pdf"}}, Json{{"id", ""}, {"name", "x.pdf"}},
                          Json{{"id", 5}, {"name", "x.pdf"}}, Json::array()}) {
    EXPECT_THROW(store_.put(bad), std::invalid_argument) << bad.dump();
  }
  EXPECT_EQ(store_.get_all(), Json::array());

  // The failed write leaves the kept statement ready for the next one.
  store_.put(minimal("after"));
  EXPECT_EQ(store_.get_all().size(), 1u);
}

TEST_F(LibraryStoreTest, ReadsLeaveNoReadTransactionOpen) {
  store_.put(minimal("a"));
  store_.put(minimal("b"));
  // A lookup reads one row of its kept statement and stops; a log that can
  // be truncated by another connection shows that nothing still reads it.
  EXPECT_FALSE(store_.get("a").is_null());
  EXPECT_EQ(store_.get_all().size(), 2u);
  auto other = Connection::open(database_.file());
  // A truncating checkpoint needs every reader to be off the log. The first column of its answer
  // is 0 when it completed and 1 when it was blocked.
  auto checkpoint = other.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
  ASSERT_TRUE(checkpoint.step());
  EXPECT_EQ(checkpoint.column_int(0), 0) << "the checkpoint was blocked by a reader";
}

TEST_F(LibraryStoreTest, GetAllListsMostRecentlyOpenedFirst) {
  // Stored in an order that differs from the expected one, so insertion order cannot pass for
  // sorting; a book never opened has 0 and comes last.
  for (const auto& [id, opened] : {std::pair{"old", 100}, {"newest", 300}, {"never", 0}, {"middle", 200}}) {
    Json record = minimal(id);
    record["lastOpened"] = opened;
    store_.put(record);
  }
  std::vector<std::string> order;
  for (const auto& record : store_.get_all()) order.push_back(record.at("id"));
  EXPECT_THAT(order, ElementsAre("newest", "middle", "old", "never"));
}

TEST_F(LibraryStoreTest, ListingWithoutPicturesFollowsEveryWrite) {
  const std::string long_cover = "data:image/jpeg;base64," + std::string(20000, 'A') + "END";
  Json book = minimal("book");
  book["cover"] = long_cover;
  book["customCover"] = "data:image/png;base64,short";
  book["subjects"] = {"sea"};
  book["lastOpened"] = 5;
  store_.put(book);
  store_.put(minimal("plain"));

  // Reads the listing afresh on each call, so every check sees the writes made before it.
  const auto listed = [&] {
    std::map<std::string, Json> by_id;
    for (const auto& record : store_.get_all_without_pictures()) by_id[record.at("id")] = record;
    return by_id;
  };
  auto first = listed();
  ASSERT_EQ(first.size(), 2u);
  const std::string stand_in = first["book"]["cover"];
  EXPECT_EQ(stand_in, long_cover.substr(0, 40) + "#" + std::to_string(long_cover.size()) + "#" +
                          long_cover.substr(long_cover.size() - 200));
  EXPECT_EQ(first["book"]["customCover"], "data:image/png;base64,short") << "short pictures come whole";
  Json whole = store_.get("book");
  for (const char* field : {"cover", "customCover"}) whole.erase(field), first["book"].erase(field);
  EXPECT_EQ(first["book"], whole) << "every other field as the full read gives it";

  book["cover"] = nullptr;
  book["customCover"] = nullptr;
  store_.put(book);
  EXPECT_TRUE(listed()["book"]["cover"].is_null()) << "a replaced row replaces its stand-ins";
  store_.remove("plain");
  EXPECT_EQ(listed().count("plain"), 0u);
  store_.clear();
  EXPECT_TRUE(store_.get_all_without_pictures().empty());
  // Counts the rows of library_pictures directly, because an empty listing alone would not show
  // that this table was emptied too.
  EXPECT_EQ(database_.with_connection([](Connection& db) {
    auto count = db.prepare("SELECT count(*) FROM library_pictures");
    count.step();
    return count.column_int(0);
  }),
            0);
}

TEST_F(LibraryStoreTest, DeleteAndClear) {
  EXPECT_TRUE(store_.get("nothing").is_null());
  for (const char* id : {"a", "b", "c"}) store_.put(minimal(id));

  store_.remove("b");
  // Removing an unknown id is no error and leaves the other records alone.
  store_.remove("not-there");
  EXPECT_TRUE(store_.get("b").is_null());
  EXPECT_EQ(store_.get_all().size(), 2u);

  store_.clear();
  EXPECT_EQ(store_.get_all(), Json::array());
}

TEST_F(LibraryStoreTest, IdsAreValuesNeverSql) {
  // Joined into the SQL, this id would make the condition true for every row, and the remove below
  // would take "safe" as well.
  const std::string hostile = "x' OR '1'='1";
  store_.put(minimal("safe"));
  store_.put(minimal(hostile));
  EXPECT_EQ(store_.get(hostile).at("id"), hostile);
  store_.remove(hostile);
  EXPECT_FALSE(store_.get("safe").is_null());
}

TEST_F(LibraryStoreTest, TitlesForSessionKeysByIdThenFileName) {
  store_.put({{"id", "b1"}, {"name", "moby.epub"}, {"title", "Moby Dick"}, {"lastOpened", 1}});
  // An empty title falls back to the file name, so "b2" gives "untitled.pdf".
  store_.put({{"id", "b2"}, {"name", "untitled.pdf"}, {"title", ""}, {"lastOpened", 2}});
  // An id that is also another book's file name: the id wins.
  store_.put({{"id", "untitled.pdf"}, {"name", "other.txt"}, {"title", "By Id"}, {"lastOpened", 3}});

  // A key is tried as an id, then as a file name: "moby.epub" finds b1 by name, and "untitled.pdf"
  // gives "By Id" although b2 has that name. Keys that match nothing are left out of the answer.
  EXPECT_EQ(store_.titles_for_keys({"b1", "moby.epub", "b2", "untitled.pdf", "gone", "x' OR '1'='1"}),
            (Json{{"b1", "Moby Dick"}, {"moby.epub", "Moby Dick"}, {"b2", "untitled.pdf"}, {"untitled.pdf", "By Id"}}));
}

// What a read-only data folder gives: 0 when the library reads as it stands
// and a change fails with the plain message, else the failing step.
int read_only_outcome(const std::filesystem::path& file) {
  // Opens the database itself, so when this runs in a child no connection is carried over from the
  // parent.
  LibraryDatabase database(file);
  LibraryStore store(database);
  if (store.get_all().size() != 1) return 2;
  if (!database.read_only()) return 3;
  try {
    store.put({{"id", "new"}, {"name", "new.pdf"}});
    return 4;
  } catch (const SqliteError& error) {
    return std::string(error.what()) == LibraryDatabase::kReadOnlyMessage ? 0 : 5;
  }
}

TEST(LibraryDatabaseTest, AReadOnlyFolderShowsTheLibraryAndRefusesChangesPlainly) {
  namespace fs = std::filesystem;
  testing::TempFolder temp;
  const fs::path folder = temp.path() / "config";
  {
    // The block closes the database before the folder is locked. Closing the last connection folds
    // the log into the file and removes it, so a log found at the end would be a new one.
    LibraryDatabase database(folder / "pelio.db");
    LibraryStore(database).put({{"id", "moby"}, {"name", "Moby.epub"}});
  }
  // The outer folder needs read and execute for others, or a child running as another user could
  // not reach the inner one.
  fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  // Without write permission on the folder SQLite cannot create its log or shared-memory file
  // beside the database.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Permissions do not bind root: the check then runs in a child as nobody.
  int outcome = 1;
  // In the child the group is changed before the user, since giving up root first would take away
  // the right to change the group. It leaves through _exit, so it runs neither the remaining tests
  // nor the removal of the folder.
  if (::geteuid() != 0) {
    outcome = read_only_outcome(folder / "pelio.db");
  } else if (const pid_t child = ::fork(); child == 0) {
    ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 ? read_only_outcome(folder / "pelio.db") : 6);
  } else {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    outcome = WIFEXITED(status) ? WEXITSTATUS(status) : 7;
  }
  // Write permission is given back so that the temporary folder can be removed.
  fs::permissions(folder, fs::perms::owner_all);
  // Only 0 passes: 2 to 5 name the step that failed in read_only_outcome, 6 means the child could
  // not change user, and 7 that it did not exit normally.
  EXPECT_EQ(outcome, 0);
  EXPECT_FALSE(fs::exists(folder / "pelio.db-wal"));  // nothing was made beside it
}

}  // namespace
}  // namespace pelio::storage
