/*
 * Runs the backup commands through a registry, as a caller would, against a library in a temporary
 * folder. Storage commands fill the library, export writes it out as one JSON document, and import
 * merges such a document after saving a safety copy of the current state. The tests then look at
 * the command answers, the progress events and the files on disk. The order inside import matters:
 * the file is checked first, then the copy is written, and only then does the library change.
 */
#include "backup/backup_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../storage/temp_folder.hpp"
#include "backup/safety_copy.hpp"
#include "storage/library_store.hpp"
#include "storage/storage_commands.hpp"
#include "util/read_file.hpp"

namespace pelio::backup {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Member order matters here. context_ takes its paths from folder_ and its callback appends to
// events_, so both must be built before it and outlive it; registry_, whose commands are
// registered with context_, comes last and is destroyed first.
class BackupCommandsTest : public ::testing::Test {
 protected:
  BackupCommandsTest() {
    storage::register_storage_commands(registry_, context_);
    register_backup_commands(registry_, context_);
  }

  Json call(std::string_view name, const Json& args = Json::object()) { return registry_.invoke(name, args); }
  // Import takes its file as a blob id, so the bytes are stored in the context first and only the
  // id is passed on.
  std::string blob(std::string bytes) { return context_.blobs.add(shell::make_memory_blob(std::move(bytes))); }
  // Directory order is unspecified, hence the sort.
  std::vector<std::filesystem::path> safety_copies() {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    // With the error code, a missing folder gives an empty iteration instead of an exception, so
    // "no copies yet" comes back as an empty list.
    for (const auto& item : std::filesystem::directory_iterator(folder_.path() / "data" / "backups", ec)) found.push_back(item.path());
    std::sort(found.begin(), found.end());
    return found;
  }

  storage::testing::TempFolder folder_;
  std::vector<Json> events_;
  shell::CoreContext context_{shell::AppPaths::under(folder_.path()),
                              [this](const std::string& event, const Json& payload) {
                                if (event == "backup-progress") events_.push_back(payload);
                              }};
  shell::CommandRegistry registry_;
};

TEST_F(BackupCommandsTest, ExportWritesTheLibraryIntoTheDownloadsFolderWithProgress) {
  call("lib_put", {{"record", {{"id", "a"}, {"name", "a.txt"}, {"folder", "F"}}}});
  call("lib_put", {{"record", {{"id", "b"}, {"name", "b.txt"}}}});
  call("ft_put", {{"id", "a"}, {"text", "words"}});
  // Highlights and folders live in the settings store as JSON text, not in the library database,
  // so export has to gather from both places.
  context_.stores.open("pelio-settings.json")->set("pelio_highlights", R"([{"id":1,"text":"x"}])");
  context_.stores.open("pelio-settings.json")->set("pelio_folders", R"(["F"])");

  const Json answer = call("backup_export");
  EXPECT_THAT(answer["name"].get<std::string>(), StartsWith("pelio-backup-"));
  EXPECT_EQ(answer["books"], 2);
  EXPECT_EQ(answer["highlights"], 1);
  EXPECT_EQ(answer["bookmarks"], 0);
  EXPECT_EQ(answer["folders"], 1);
  const auto document = Json::parse(util::read_file(folder_.path() / "downloads" / answer["name"].get<std::string>()));
  EXPECT_EQ(document["books"].size(), 2u);
  EXPECT_EQ(document["fullTexts"]["a"], "words");
  // Stops the test here if no event arrived, since back() on an empty vector is undefined.
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.back(), Json({{"phase", "export"}, {"percent", 100}}));

  // A second export the same day gets its own name.
  EXPECT_NE(call("backup_export")["name"], answer["name"]);
}

TEST_F(BackupCommandsTest, ImportKeepsASafetyCopyOfTheLibraryBeforeChangingIt) {
  call("lib_put", {{"record", {{"id", "mine"}, {"name", "mine.txt"}, {"lastPage", 4}}}});
  const std::string file = R"({"_pelio": true, "version": 3, "exportedAt": "2025-01-01T00:00:00.000Z",
      "books": [{"id": "theirs", "name": "theirs.txt"}, {"id": "../x", "name": "bad"}],
      "allTags": ["t"], "settings": {"theme": "dark", "fontSize": "999"}})";
  const Json answer = call("backup_import", {{"blobId", blob(file)}});
  EXPECT_EQ(answer["books"], 1);
  // The id "../x" is refused, and the other book is still imported.
  EXPECT_EQ(answer["booksSkipped"], 1);
  EXPECT_EQ(answer["exportedAt"], "2025-01-01T00:00:00.000Z");
  EXPECT_EQ(answer["parts"]["settings"]["theme"], "dark");
  // The font size "999" comes back as null, while the valid theme beside it is kept: a bad setting
  // is dropped on its own.
  EXPECT_TRUE(answer["parts"]["settings"]["fontSize"].is_null());
  // The file carries a record for this book but no text, so the book is marked as needing its file
  // opened again.
  EXPECT_EQ(call("lib_get", {{"id", "theirs"}})["needsReopen"], true);

  const auto copies = safety_copies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(answer["safetyCopy"], copies[0].string());
  const auto before = Json::parse(util::read_file(copies[0]));
  ASSERT_EQ(before["books"].size(), 1u) << "the copy holds the library as it was before the import";
  EXPECT_EQ(before["books"][0]["id"], "mine");
}

TEST_F(BackupCommandsTest, AFileThatIsNotABackupChangesNothing) {
  call("lib_put", {{"record", {{"id", "mine"}, {"name", "mine.txt"}}}});
  EXPECT_THAT([&] { call("backup_import", {{"blobId", blob(R"({"books": [{"id": "x", "name": "x"}]})")}}); },
              ::testing::ThrowsMessage<shell::CommandError>("Not a valid .pelio file"));
  // A long run of opening brackets must end in an ordinary command error, not exhaust the stack
  // while parsing.
  EXPECT_THAT([&] { call("backup_import", {{"blobId", blob(std::string(200000, '['))}}); },
              ::testing::ThrowsMessage<shell::CommandError>(HasSubstr("nested too deeply")));
  EXPECT_EQ(call("lib_get_all").size(), 1u);
  // No copy exists because the file was rejected before the copying step.
  EXPECT_TRUE(safety_copies().empty());
}

TEST_F(BackupCommandsTest, OnlyTheNewestFiveSafetyCopiesAreKept) {
  storage::LibraryDatabase database(folder_.path() / "config" / "pelio.db");
  const auto folder = folder_.path() / "data" / "backups";
  std::vector<std::filesystem::path> written;
  for (int i = 0; i < 7; ++i) {
    // Passing the time in gives seven copies one hour apart without waiting. Five are kept, so
    // written[0] and written[1] are removed and written[2] becomes the oldest.
    written.push_back(write_safety_copy(database, Json::object(), folder, Clock::time_point(std::chrono::hours(24 * 365 * 50 + i))));
  }
  const auto kept = safety_copies();
  ASSERT_EQ(kept.size(), kSafetyCopiesKept);
  EXPECT_EQ(kept.front(), written[2]);
  EXPECT_EQ(kept.back(), written[6]);
}

}  // namespace
}  // namespace pelio::backup
