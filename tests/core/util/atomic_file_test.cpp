#include <gtest/gtest.h>

#include <filesystem>

#include "util/atomic_file.hpp"
#include "util/read_file.hpp"

using namespace pelio::util;
namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesWholeFilesAndCreatesFolders) {
  const auto dir = fs::temp_directory_path() / ("pelio-atomic-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const auto path = dir / "nested" / "file.json";
  write_file_atomically(path, std::string_view("first, longer content"));
  write_file_atomically(path, std::string_view("second"));
  EXPECT_EQ(read_file(path), "second");
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(AtomicFile, FailsWithTheSystemsReasonAndLeavesNoTemporaryFile) {
  const auto dir = fs::temp_directory_path() / ("pelio-atomic-ro-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "target.json");  // a folder where the file should go
  EXPECT_THROW(write_file_atomically(dir / "target.json", std::string_view("x")), std::runtime_error);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_THROW(read_file(dir / "missing.json"), std::runtime_error);
  fs::remove_all(dir);
}

TEST(AtomicFile, TemporaryNamesAreTheWritersOwn) {
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {"pelio-settings.json.tmp-12345678901234567890", true},
      {"book-1.tmp-0", true},
      {"book.tmp-", false},
      {".tmp-123", false},  // no file name before it
      {"notes.tmp-12a", false},
      {"notes.tmp-123456789012345678901", false},  // longer than any 64-bit number
      {"notes.tmp-1.json", false},
      {"pelio.db", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_atomic_temp_name(c.name), c.temporary) << c.name;
}

TEST(AtomicFile, StartUpRemovesOnlyStaleTemporariesOfOurOwn) {
  const auto dir = fs::temp_directory_path() / ("pelio-atomic-stale-" + std::to_string(::getpid()));
  const auto outside = fs::temp_directory_path() / ("pelio-atomic-outside-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::remove_all(outside);
  fs::create_directories(dir / "sub");
  fs::create_directories(outside);
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  const auto make = [&](const fs::path& path, bool old) {
    write_file_atomically(path, std::string_view("content"));
    if (old) fs::last_write_time(path, old_time);
  };
  make(dir / "settings.json", true);
  make(dir / "settings.json.tmp-111", true);         // left by a killed write
  make(dir / "book.tmp-222", true);
  make(dir / "settings.json.tmp-333", false);        // a write still in flight
  make(dir / "sub" / "nested.tmp-444", true);         // not directly in the folder
  make(dir / "notes.tmp-x1", true);                   // not a name the writer gives
  make(outside / "target", true);
  fs::create_symlink(outside / "target", dir / "link.tmp-555");
  fs::create_directories(dir / "folder.tmp-666");

  EXPECT_EQ(remove_stale_temp_files(dir), 2u);
  EXPECT_FALSE(fs::exists(dir / "settings.json.tmp-111"));
  EXPECT_FALSE(fs::exists(dir / "book.tmp-222"));
  for (const char* kept : {"settings.json", "settings.json.tmp-333", "sub/nested.tmp-444", "notes.tmp-x1",
                           "link.tmp-555", "folder.tmp-666"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir / kept))) << kept;
  EXPECT_EQ(read_file(outside / "target"), "content");
  EXPECT_EQ(remove_stale_temp_files(dir / "missing"), 0u);
  fs::remove_all(dir);
  fs::remove_all(outside);
}
