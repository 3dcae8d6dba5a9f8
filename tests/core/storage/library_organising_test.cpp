/*
 * Checks the edits that change one folder or one subject across the whole library in a single
 * call. Records are added through the record store, the edit runs directly on the same database,
 * and the result is read back through the store. The tests hold each edit to exact, case-sensitive
 * names and to a count of the records it changed, and expect a failure part-way to change nothing.
 */
#include "storage/library_organising.hpp"

#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "storage/library_store.hpp"
#include "temp_folder.hpp"

namespace pelio::storage {
namespace {

using ::testing::ElementsAre;

class LibraryOrganisingTest : public ::testing::Test {
 protected:
  void add(const std::string& id, const Json& folder, const Json& subjects = Json::array()) {
    // A cover of 5000 characters is too long for the listing to return whole, so the first test
    // expects its first 40 characters, its length and its last 200.
    store_.put({{"id", id}, {"name", id + ".pdf"}, {"folder", folder}, {"subjects", subjects}, {"cover", std::string(5000, 'c')}});
  }

  std::map<std::string, Json> folders() {
    std::map<std::string, Json> by_id;
    for (const auto& record : store_.get_all()) by_id[record.at("id")] = record.at("folder");
    return by_id;
  }

  Json subjects(const std::string& id) { return store_.get(id).at("subjects"); }

  void raw(const std::string& sql) {
    database_.with_connection([&](Connection& db) { db.execute(sql); });
  }

  testing::TempFolder folder_;
  LibraryDatabase database_{folder_.path() / "pelio.db"};
  LibraryStore store_{database_};
};

TEST_F(LibraryOrganisingTest, RenamingOntoAnExistingFolderMergesThemAndTouchesNothingElse) {
  add("a1", "A");
  add("a2", "A");
  add("b1", "B");
  add("loose", nullptr);
  // The trailing space makes this another folder, which the rename must leave alone.
  add("similar", "A ");

  // Counts the records moved, a1 and a2; b1 was already in the target folder.
  EXPECT_EQ(rename_folder(database_, "A", "B"), 2u);
  EXPECT_EQ(folders(), (std::map<std::string, Json>{{"a1", "B"}, {"a2", "B"}, {"b1", "B"}, {"loose", nullptr}, {"similar", "A "}}));
  EXPECT_EQ(rename_folder(database_, "Nowhere", "B"), 0u);
  // An empty name is refused rather than taken as "no folder", which is the work of clear_folder.
  EXPECT_THROW(rename_folder(database_, "B", ""), std::invalid_argument);
  // Moving records never loses their pictures from the listing.
  EXPECT_EQ(store_.get_all_without_pictures()[0].at("cover"), "c" + std::string(39, 'c') + "#5000#" + std::string(200, 'c'));
}

TEST_F(LibraryOrganisingTest, ClearingAFolderKeepsItsBooksWithoutAFolder) {
  add("a1", "A");
  add("a2", "A");
  add("b1", "B");
  EXPECT_EQ(clear_folder(database_, "A"), 2u);
  EXPECT_EQ(folders(), (std::map<std::string, Json>{{"a1", nullptr}, {"a2", nullptr}, {"b1", "B"}}));
  EXPECT_EQ(store_.count(), 3);
}

TEST_F(LibraryOrganisingTest, RemovingASubjectStripsItFromEveryBookKeepingTheRestInOrder) {
  add("one", nullptr, {"Physics 101", "AI", "Poetry & Verse"});
  add("two", nullptr, {"AI"});
  // Neither a longer subject containing the word nor another case of it may match.
  add("other", nullptr, {"AI Ethics", "ai"});
  add("none", nullptr);
  // Written as raw SQL to get subjects that are broken JSON or an object instead of a list. Both
  // rows must be passed over without stopping the edit, so the count below stays 2 and all 6
  // records remain.
  raw("INSERT INTO library (id, name, subjects) VALUES ('broken', 'b.pdf', '[\"AI\"'), ('object', 'o.pdf', '{\"x\":\"AI\"}')");

  EXPECT_EQ(remove_subject(database_, "AI"), 2u);
  EXPECT_EQ(subjects("one"), Json({"Physics 101", "Poetry & Verse"}));
  EXPECT_EQ(subjects("two"), Json::array());
  EXPECT_EQ(subjects("other"), Json({"AI Ethics", "ai"}));
  EXPECT_EQ(subjects("none"), Json::array());
  EXPECT_EQ(store_.count(), 6);
}

TEST_F(LibraryOrganisingTest, AFailureHalfWayLeavesEveryRecordAsItWas) {
  add("first", "A", {"AI"});
  add("second", "A", {"AI"});
  // The trigger aborts the update of "second", so a change already made to "first" has to be
  // rolled back with it.
  raw("CREATE TRIGGER refuse BEFORE UPDATE ON library WHEN old.id = 'second' BEGIN SELECT RAISE(ABORT, 'disk is full'); END");

  EXPECT_THROW(remove_subject(database_, "AI"), SqliteError);
  EXPECT_EQ(subjects("first"), Json({"AI"}));
  EXPECT_THROW(rename_folder(database_, "A", "B"), SqliteError);
  EXPECT_EQ(folders(), (std::map<std::string, Json>{{"first", "A"}, {"second", "A"}}));
  // The connection is usable again afterwards.
  raw("DROP TRIGGER refuse");
  EXPECT_EQ(rename_folder(database_, "A", "B"), 2u);
}

}  // namespace
}  // namespace pelio::storage
