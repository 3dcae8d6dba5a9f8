#include "storage/library_database.hpp"

#include <unistd.h>

#include <system_error>

#include "storage/migrations.hpp"

namespace pelio::storage {
namespace {

constexpr int kCheckpointPages = 4096;               // 16 MiB of log
constexpr int64_t kMappedBytes = int64_t{1} << 30;  // address space, not memory

Connection open_and_migrate(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) throw SqliteError(ec.message());

  auto connection = Connection::open(file);
  connection.set_busy_timeout(LibraryDatabase::kBusyTimeoutMs);
  // journal_mode answers with the mode in force; a file system without
  // shared memory keeps the old journal, which still works.
  connection.prepare("PRAGMA journal_mode=WAL").step();
  // With WAL, NORMAL keeps the file consistent after any crash; only a
  // power cut can lose the last commits.
  connection.execute("PRAGMA synchronous=NORMAL");
  // A record with its cover fills five or six pages, so SQLite's default
  // log of 1000 pages would be copied back (two fsyncs) every ~180 writes.
  connection.execute("PRAGMA wal_autocheckpoint=" + std::to_string(kCheckpointPages));
  // Reading the whole library, covers included, through the mapping copies
  // each page once instead of making a read call per page.
  connection.execute("PRAGMA mmap_size=" + std::to_string(kMappedBytes));
  apply_migrations(connection, library_migrations());
  return connection;
}

bool writable(const std::filesystem::path& path) { return ::access(path.c_str(), W_OK) == 0; }

// An existing database that this process cannot change where it lies.
bool cannot_be_written(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  return !writable(file) || !writable(file.parent_path());
}

}  // namespace

Connection& LibraryDatabase::connection_locked() {
  if (connection_) return *connection_;
  // SQLite would open it, then fail at the first step that needs its
  // journal ("unable to open database file"); read it as it stands instead.
  if (cannot_be_written(file_)) {
    connection_.emplace(Connection::open_read_only(file_));
    read_only_ = true;
  } else {
    connection_.emplace(open_and_migrate(file_));
  }
  return *connection_;
}

bool LibraryDatabase::read_only() {
  std::lock_guard lock(mutex_);
  connection_locked();
  return read_only_;
}

}  // namespace pelio::storage
