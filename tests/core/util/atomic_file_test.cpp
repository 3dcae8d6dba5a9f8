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
