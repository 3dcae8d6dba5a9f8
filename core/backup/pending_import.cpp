/*
 * Keeps the page's half of an import in a file and ties it to the database half by a token. An
 * import writes the file first and records the token inside its transaction; later the file is
 * handed out only if that token is found in the database, and is removed otherwise. Settling an
 * import clears both the file and the token row.
 */
#include "backup/pending_import.hpp"

#include <unistd.h>

#include <cstdint>
#include <random>

#include "util/atomic_file.hpp"
#include "util/read_file.hpp"

namespace pelio::backup {
namespace {

std::filesystem::path pending_path(const std::filesystem::path& data_dir) { return data_dir / kPendingImportFile; }

std::optional<PendingImport> read_pending(const std::filesystem::path& data_dir) {
  std::string text;
  try {
    text = util::read_file(pending_path(data_dir));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  // Text that does not parse gives a discarded value, which is not an object and so lands here
  // too. A file that cannot be opened returns earlier and is not removed.
  if (!parsed.is_object() || !parsed.contains("token") || !parsed["token"].is_string()) {
    ::unlink(pending_path(data_dir).c_str());  // written atomically, so never ours half-done
    return std::nullopt;
  }
  return PendingImport{parsed["token"].get<std::string>(), parsed.value("parts", Json::object())};
}

bool commit_recorded(storage::LibraryDatabase& database, std::string_view token) {
  return database.with_connection([&](storage::Connection& db) {
    return db.prepare("SELECT 1 FROM backup_import_commits WHERE token = ?").bind(1, token).step();
  });
}

}  // namespace

std::string new_import_token() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  // Each 64-bit draw gives 16 digits, lowest four bits first, so two draws make the 32.
  for (int half = 0; half < 2; ++half)
    for (uint64_t bits = rng(), i = 0; i < 16; ++i, bits >>= 4) token += kHex[bits & 0xF];
  return token;
}

void write_pending_import(const std::filesystem::path& data_dir, const PendingImport& pending) {
  const Json file = {{"token", pending.token}, {"parts", pending.parts}};
  util::write_file_atomically(pending_path(data_dir), file.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void record_import_commit(storage::Connection& db, std::string_view token) {
  db.prepare("INSERT OR REPLACE INTO backup_import_commits (token) VALUES (?)").bind(1, token).run();
}

std::optional<PendingImport> committed_pending_import(const std::filesystem::path& data_dir,
                                                      storage::LibraryDatabase& database) {
  auto pending = read_pending(data_dir);
  if (!pending || commit_recorded(database, pending->token)) return pending;
  drop_pending_import(data_dir, pending->token);
  return std::nullopt;
}

void settle_pending_import(const std::filesystem::path& data_dir, storage::LibraryDatabase& database,
                           std::string_view token) {
  // A stop between these two steps leaves only a token row without a file, and
  // committed_pending_import looks up a token only after reading a file.
  drop_pending_import(data_dir, token);
  database.with_connection([&](storage::Connection& db) {
    db.prepare("DELETE FROM backup_import_commits WHERE token = ?").bind(1, token).run();
  });
}

void drop_pending_import(const std::filesystem::path& data_dir, std::string_view token) {
  const auto pending = read_pending(data_dir);
  // The token comparison keeps a late call for one import from removing the file of another.
  if (pending && pending->token == token) ::unlink(pending_path(data_dir).c_str());
}

}  // namespace pelio::backup
