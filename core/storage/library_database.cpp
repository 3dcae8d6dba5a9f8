#include "storage/library_database.hpp"

#include <system_error>

#include "storage/migrations.hpp"

namespace pelio::storage {
namespace {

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
  apply_migrations(connection, library_migrations());
  return connection;
}

}  // namespace

Connection& LibraryDatabase::connection_locked() {
  if (!connection_) connection_.emplace(open_and_migrate(file_));
  return *connection_;
}

}  // namespace pelio::storage
