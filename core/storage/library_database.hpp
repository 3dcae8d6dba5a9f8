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
// replaced. A database that cannot be written where it lies (a read-only
// folder or file) is opened for reading: the library shows, and every
// write fails with kReadOnlyMessage. One connection, used by one caller at
// a time. Thread-safe.
class LibraryDatabase {
 public:
  static constexpr int kBusyTimeoutMs = 5000;
  static constexpr const char* kReadOnlyMessage = "Your library is read-only \u2014 changes will not be saved";

  explicit LibraryDatabase(std::filesystem::path file) : file_(std::move(file)) {}

  // Runs `work(Connection&)` under the lock, opening the database first
  // when needed, and returns its result.
  template <class Work>
  decltype(auto) with_connection(Work&& work) {
    std::lock_guard lock(mutex_);
    Connection& connection = connection_locked();
    if (!read_only_) return std::forward<Work>(work)(connection);
    try {
      return std::forward<Work>(work)(connection);
    } catch (const SqliteError& error) {
      // The code travels with the error: a rollback since may have replaced the connection's own.
      if ((error.code() & 0xff) == SQLITE_READONLY) throw SqliteError(kReadOnlyMessage, SQLITE_READONLY);
      throw;
    }
  }

  const std::filesystem::path& file() const { return file_; }

  // Whether the database was opened for reading only (opens it first).
  bool read_only();

 private:
  Connection& connection_locked();

  std::filesystem::path file_;
  std::mutex mutex_;
  std::optional<Connection> connection_;
  bool read_only_ = false;
};

}  // namespace pelio::storage
