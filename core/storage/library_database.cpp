#include "storage/library_database.hpp"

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

}  // namespace

Connection& LibraryDatabase::connection_locked() {
  if (!connection_) connection_.emplace(open_and_migrate(file_));
  return *connection_;
}

}  // namespace pelio::storage
