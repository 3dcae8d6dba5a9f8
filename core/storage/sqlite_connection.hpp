#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace pelio::storage {

// A failure reported by SQLite; the text is SQLite's own message
// ("NOT NULL constraint failed: library.name", "file is not a database" …).
// The code is SQLite's extended result code where SQLite gave one.
class SqliteError : public std::runtime_error {
 public:
  explicit SqliteError(const std::string& message, int code = SQLITE_ERROR)
      : std::runtime_error(message), code_(code) {}
  // The error of the last call on `db`, taken before anything else runs on it.
  static SqliteError of(sqlite3* db) { return SqliteError(sqlite3_errmsg(db), sqlite3_extended_errcode(db)); }
  int code() const { return code_; }

 private:
  int code_;
};

class Statement;
class StatementLease;

// One open SQLite database file. Move-only; closes the handle on destruction.
class Connection {
 public:
  // Opens (creating when missing) the database file. Throws SqliteError.
  static Connection open(const std::filesystem::path& file);
  // Opens an existing database file for reading only, as a file nobody
  // changes while it is open (no journal, no shared-memory file is made:
  // it works in a folder that cannot be written). Throws SqliteError.
  static Connection open_read_only(const std::filesystem::path& file);

  // Runs fixed SQL text, which may hold several statements. Only for SQL
  // written in the program (schema, pragmas): values always go through
  // Statement::bind.
  void execute(std::string_view sql);
  Statement prepare(std::string_view sql);
  // The statement for `sql`, prepared on first use and kept for the life
  // of the connection; for the statements run on every call.
  StatementLease prepare_cached(std::string_view sql);

  void set_busy_timeout(int milliseconds);
  sqlite3* handle() const { return db_.get(); }
  [[noreturn]] void fail() const;

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  explicit Connection(sqlite3* db) : db_(db) {}
  std::unique_ptr<sqlite3, Closer> db_;
  // After db_, so the statements are finalised before the handle closes.
  std::map<std::string, Statement, std::less<>> cached_;
};

// A prepared statement. Parameters are numbered from 1, columns from 0.
class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

  Statement& bind_null(int index);
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view text);

  // Advances to the next row; false when the statement is done.
  bool step();
  // Runs a statement that returns no rows.
  void run();
  void reset();

  // The highest parameter number the statement uses.
  int parameter_count() const { return sqlite3_bind_parameter_count(stmt_.get()); }
  int column_count() const { return sqlite3_column_count(stmt_.get()); }
  int column_type(int column) const { return sqlite3_column_type(stmt_.get(), column); }
  int64_t column_int(int column) const { return sqlite3_column_int64(stmt_.get(), column); }
  double column_double(int column) const { return sqlite3_column_double(stmt_.get(), column); }
  std::string column_text(int column) const;
  std::optional<std::string> column_optional_text(int column) const;

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
  };
  void check(int rc) const;

  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};

// The use of a cached statement. Resets it (parameters cleared) when it
// goes, also after a failure, so a half-read query never keeps its read
// transaction open.
class StatementLease {
 public:
  explicit StatementLease(Statement& statement) : statement_(statement) {}
  StatementLease(const StatementLease&) = delete;
  StatementLease& operator=(const StatementLease&) = delete;
  ~StatementLease() { statement_.reset(); }

  Statement& operator*() const { return statement_; }
  Statement* operator->() const { return &statement_; }

 private:
  Statement& statement_;
};

// Reads whole values of one text or blob column, row after row, into one
// buffer kept between rows (SQLite's incremental blob I/O): a long value
// costs neither a fresh allocation nor a second copy per row.
class ColumnReader {
 public:
  ColumnReader(Connection& connection, std::string table, std::string column)
      : db_(connection.handle()), table_(std::move(table)), column_(std::move(column)) {}

  // The stored bytes of the column in row `rowid`, valid until the next read.
  std::string_view read(int64_t rowid);

 private:
  struct Closer {
    void operator()(sqlite3_blob* blob) const { sqlite3_blob_close(blob); }
  };

  sqlite3* db_;
  std::string table_;
  std::string column_;
  std::unique_ptr<sqlite3_blob, Closer> blob_;
  std::string buffer_;
};

// SAVEPOINT … RELEASE: all or nothing like a Transaction, and usable
// inside one; rolls back to its start when destroyed without release().
class Savepoint {
 public:
  explicit Savepoint(Connection& connection);
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  ~Savepoint();
  void release();

 private:
  Connection& connection_;
  bool done_ = false;
};

// BEGIN IMMEDIATE … COMMIT; rolls back when destroyed without commit().
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  void commit();

 private:
  Connection& connection_;
  bool done_ = false;
};

}  // namespace pelio::storage
