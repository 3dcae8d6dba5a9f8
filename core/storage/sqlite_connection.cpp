/*
 * Wraps the SQLite C interface in owning objects: a connection prepares statements, which are
 * bound, stepped and read, and a column reader fetches single values by rowid. Failed opens,
 * prepares, binds and steps become SqliteError. Savepoint and Transaction undo their writes on
 * destruction unless release or commit succeeded first. Connections are opened without SQLite's
 * own mutex, so threads must not use one at the same time.
 */
#include "storage/sqlite_connection.hpp"

#include "util/percent.hpp"

namespace pelio::storage {

Connection Connection::open(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  Connection connection(raw);  // owns the handle even when the open failed
  if (rc != SQLITE_OK) {
    // Without a handle there is no connection to ask for a message, so the text comes from the
    // code alone.
    if (!raw) throw SqliteError(sqlite3_errstr(rc));
    connection.fail();
  }
  // Later errors carry the detailed code, such as 2067 for a unique violation instead of the
  // general 19.
  sqlite3_extended_result_codes(raw, 1);
  return connection;
}

Connection Connection::open_read_only(const std::filesystem::path& file) {
  // Unencoded, a "?" or "#" in the path would end it early. With immutable=1 SQLite takes no locks
  // and looks for no changes, so the file must not change while open.
  const std::string uri = "file:" + util::percent_encode_path(std::filesystem::absolute(file).string()) + "?immutable=1";
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  Connection connection(raw);
  if (rc != SQLITE_OK) {
    if (!raw) throw SqliteError(sqlite3_errstr(rc));
    connection.fail();
  }
  sqlite3_extended_result_codes(raw, 1);
  return connection;
}

void Connection::fail() const { throw SqliteError::of(db_.get()); }

void Connection::set_busy_timeout(int milliseconds) { sqlite3_busy_timeout(db_.get(), milliseconds); }

Statement Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // Compiles only the first statement in `sql`; execute is the one that handles several.
  if (sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) fail();
  return Statement(db_.get(), stmt);
}

StatementLease Connection::prepare_cached(std::string_view sql) {
  auto it = cached_.find(sql);
  // prepare runs before the insertion, so SQL that does not compile leaves no entry behind.
  if (it == cached_.end()) it = cached_.emplace(std::string(sql), prepare(sql)).first;
  return StatementLease(it->second);
}

void Connection::execute(std::string_view sql) {
  const char* next = sql.data();
  const char* end = sql.data() + sql.size();
  while (next < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // Each statement is compiled after the previous one has run, so an INSERT can use a table
    // created just before it. A failure leaves the earlier statements applied unless a surrounding
    // transaction undoes them.
    if (sqlite3_prepare_v2(db_.get(), next, static_cast<int>(end - next), &raw, &tail) != SQLITE_OK) fail();
    next = tail;
    if (!raw) continue;  // white space or a comment
    Statement statement(db_.get(), raw);
    while (statement.step()) {
    }
  }
}

void Statement::check(int rc) const {
  if (rc != SQLITE_OK) throw SqliteError::of(db_);
}

Statement& Statement::bind_null(int index) {
  check(sqlite3_bind_null(stmt_.get(), index));
  return *this;
}

Statement& Statement::bind(int index, int64_t value) {
  check(sqlite3_bind_int64(stmt_.get(), index, value));
  return *this;
}

Statement& Statement::bind(int index, double value) {
  check(sqlite3_bind_double(stmt_.get(), index, value));
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's view may end before the statement
  // is stepped.
  check(sqlite3_bind_text64(stmt_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw SqliteError::of(db_);
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  sqlite3_reset(stmt_.get());
  // A reset alone keeps the bindings; clearing them makes a parameter left unbound next time NULL,
  // not the previous value.
  sqlite3_clear_bindings(stmt_.get());
}

std::string Statement::column_text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
  // Asked after the text call, which may convert the value, so this is the length of the UTF-8
  // form.
  const int size = sqlite3_column_bytes(stmt_.get(), column);
  return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

std::optional<std::string> Statement::column_optional_text(int column) const {
  // The type must be read first, because column_text turns NULL into an empty string.
  if (column_type(column) == SQLITE_NULL) return std::nullopt;
  return column_text(column);
}

std::string_view ColumnReader::read(int64_t rowid) {
  if (blob_) {
    // Moves the open handle to another row of the same table and column, which saves opening a new
    // one.
    if (sqlite3_blob_reopen(blob_.get(), rowid) != SQLITE_OK) throw SqliteError::of(db_);
  } else {
    sqlite3_blob* raw = nullptr;
    const int rc = sqlite3_blob_open(db_, "main", table_.c_str(), column_.c_str(), rowid, 0, &raw);
    blob_.reset(raw);  // owned even when the open failed
    if (rc != SQLITE_OK) throw SqliteError::of(db_);
  }
  const auto size = static_cast<size_t>(sqlite3_blob_bytes(blob_.get()));
  // The buffer only grows, so after a 100-byte value a 40-byte one reuses it. The returned view
  // points into it and holds until the next read.
  if (buffer_.size() < size) buffer_.resize(size);
  if (size > 0 && sqlite3_blob_read(blob_.get(), buffer_.data(), static_cast<int>(size), 0) != SQLITE_OK) {
    throw SqliteError::of(db_);
  }
  return std::string_view(buffer_.data(), size);
}

Savepoint::Savepoint(Connection& connection) : connection_(connection) { connection_.execute("SAVEPOINT pelio_write"); }

Savepoint::~Savepoint() {
  if (!done_) {
    // ROLLBACK TO undoes the changes but keeps the savepoint, so RELEASE must follow. Results are
    // ignored because a destructor must not throw.
    sqlite3_exec(connection_.handle(), "ROLLBACK TO pelio_write", nullptr, nullptr, nullptr);
    sqlite3_exec(connection_.handle(), "RELEASE pelio_write", nullptr, nullptr, nullptr);
  }
}

void Savepoint::release() {
  connection_.execute("RELEASE pelio_write");
  // Set last, so that a RELEASE that throws still leaves the rollback to the destructor.
  done_ = true;
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
  // IMMEDIATE takes the write lock now, so a busy database shows up here and not at a later write.
  // It cannot run inside an open transaction.
  connection_.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (!done_) sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  connection_.execute("COMMIT");
  // Reached only when COMMIT succeeded; otherwise the destructor rolls back.
  done_ = true;
}

}  // namespace pelio::storage
