#pragma once
#include <chrono>
#include <filesystem>
#include <optional>

#include "util/file_descriptor.hpp"

namespace pelio::shell {

// Keeps one process per data folder: an exclusive lock (flock) on the file
// "pelio.lock" in the folder, held while this object lives. The kernel drops
// it with the file descriptor, so a crashed or killed process never leaves
// the folder locked. The descriptor is closed on exec, so programs the
// application starts (browser, helpers) never inherit the lock.
class DataFolderLock {
 public:
  static constexpr const char* kFileName = "pelio.lock";

  // Takes the lock, waiting up to `patience` for a process that is closing
  // to let go. Nothing when another process holds it. A folder where the
  // lock file can be neither made nor opened (read-only, no lock file yet)
  // cannot be written by anyone, so it is held without a lock. Throws
  // std::system_error on other failures.
  static std::optional<DataFolderLock> take(const std::filesystem::path& folder, std::chrono::milliseconds patience);

 private:
  explicit DataFolderLock(util::FileDescriptor fd) : fd_(std::move(fd)) {}

  util::FileDescriptor fd_;
};

}  // namespace pelio::shell
