#pragma once
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

#include "storage/sqlite_connection.hpp"

namespace pelio::storage {

// The library database pelio.db. Opened on first use (WAL journal, busy
// timeout, missing migrations applied); a failed open is reported to that
// caller and tried again by the next one, and a damaged file is never
// replaced. One connection, used by one caller at a time. Thread-safe.
class LibraryDatabase {
 public:
  static constexpr int kBusyTimeoutMs = 5000;

  explicit LibraryDatabase(std::filesystem::path file) : file_(std::move(file)) {}

  // Runs `work(Connection&)` under the lock, opening the database first
  // when needed, and returns its result.
  template <class Work>
  decltype(auto) with_connection(Work&& work) {
    std::lock_guard lock(mutex_);
    return std::forward<Work>(work)(connection_locked());
  }

  const std::filesystem::path& file() const { return file_; }

 private:
  Connection& connection_locked();

  std::filesystem::path file_;
  std::mutex mutex_;
  std::optional<Connection> connection_;
};

}  // namespace pelio::storage
