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
      {".pelio-tmp-0123456789abcdef", true},
      {".pelio-tmp-0123456789abcde", false},    // one digit short
      {".pelio-tmp-0123456789abcdef0", false},  // one too many
      {".pelio-tmp-0123456789ABCDEF", false},   // the writer uses lower case
      {"x.pelio-tmp-0123456789abcdef", false},  // the prefix starts the name
      {"pelio-settings.json.tmp-123", false},   // earlier versions' form: may be a book id
      {"x.tmp-123", false},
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
  make(dir / ".pelio-tmp-0000000000000111", true);         // left by a killed write
  make(dir / ".pelio-tmp-0000000000000222", true);
  make(dir / ".pelio-tmp-0000000000000333", false);        // a write still in flight
  make(dir / "sub" / ".pelio-tmp-0000000000000444", true);  // not directly in the folder
  make(dir / "book.tmp-555", true);                         // a stored book's id, or an old version's temporary
  make(outside / "target", true);
  fs::create_symlink(outside / "target", dir / ".pelio-tmp-0000000000000666");
  fs::create_directories(dir / ".pelio-tmp-0000000000000777");

  EXPECT_EQ(remove_stale_temp_files(dir), 2u);
  EXPECT_FALSE(fs::exists(dir / ".pelio-tmp-0000000000000111"));
  EXPECT_FALSE(fs::exists(dir / ".pelio-tmp-0000000000000222"));
  for (const char* kept : {"settings.json", ".pelio-tmp-0000000000000333", "sub/.pelio-tmp-0000000000000444",
                           "book.tmp-555", ".pelio-tmp-0000000000000666", ".pelio-tmp-0000000000000777"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir / kept))) << kept;
  EXPECT_EQ(read_file(outside / "target"), "content");
  EXPECT_EQ(remove_stale_temp_files(dir / "missing"), 0u);
  fs::remove_all(dir);
  fs::remove_all(outside);
}
