#include "storage/migrations.hpp"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>

namespace pelio::storage {
namespace {

constexpr std::string_view kCreateTables = R"sql(
CREATE TABLE IF NOT EXISTS library (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  title TEXT,
  author TEXT,
  file_type TEXT,
  size INTEGER DEFAULT 0,
  added_at INTEGER DEFAULT 0,
  last_opened INTEGER DEFAULT 0,
  last_page INTEGER DEFAULT 1,
  total_pages INTEGER DEFAULT 0,
  word_count INTEGER DEFAULT 0,
  cover TEXT,
  folder TEXT,
  subjects TEXT DEFAULT '[]',
  content_hash TEXT,
  needs_reopen INTEGER DEFAULT 0,
  shell_fs INTEGER DEFAULT 0,
  from_pel INTEGER DEFAULT 0,
  pel_source TEXT,
  gut_id INTEGER
);
CREATE TABLE IF NOT EXISTS highlights (
  id TEXT PRIMARY KEY,
  book_key TEXT NOT NULL,
  text TEXT NOT NULL,
  color TEXT DEFAULT 'yellow',
  page INTEGER DEFAULT 1,
  note TEXT,
  tags TEXT DEFAULT '[]',
  epub_href TEXT,
  ts INTEGER DEFAULT 0
);
CREATE TABLE IF NOT EXISTS bookmarks (
  id TEXT PRIMARY KEY,
  book_key TEXT NOT NULL,
  label TEXT,
  page INTEGER DEFAULT 1,
  epub_href TEXT,
  ts INTEGER DEFAULT 0
);
CREATE TABLE IF NOT EXISTS sessions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  book_key TEXT NOT NULL,
  book_title TEXT,
  date INTEGER NOT NULL,
  duration INTEGER DEFAULT 0,
  start_page INTEGER DEFAULT 1,
  end_page INTEGER DEFAULT 1,
  pages INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_highlights_book ON highlights(book_key);
CREATE INDEX IF NOT EXISTS idx_bookmarks_book ON bookmarks(book_key);
CREATE INDEX IF NOT EXISTS idx_sessions_book ON sessions(book_key);
CREATE INDEX IF NOT EXISTS idx_sessions_date ON sessions(date DESC);
)sql";

// Book texts keyed by library id, with an external-content FTS5 index kept
// in step by triggers. Writes must use UPSERT, not INSERT OR REPLACE: a
// REPLACE deletes without firing the delete trigger and would leave stale
// index entries behind.
constexpr std::string_view kCreateFullTexts = R"sql(
CREATE TABLE IF NOT EXISTS full_texts (
  id TEXT PRIMARY KEY NOT NULL,
  text TEXT NOT NULL
);
CREATE VIRTUAL TABLE IF NOT EXISTS full_texts_fts USING fts5(
  text, content='full_texts', content_rowid='rowid', tokenize='unicode61 remove_diacritics 2'
);
CREATE TRIGGER IF NOT EXISTS full_texts_after_insert AFTER INSERT ON full_texts BEGIN
  INSERT INTO full_texts_fts(rowid, text) VALUES (new.rowid, new.text);
END;
CREATE TRIGGER IF NOT EXISTS full_texts_after_delete AFTER DELETE ON full_texts BEGIN
  INSERT INTO full_texts_fts(full_texts_fts, rowid, text) VALUES ('delete', old.rowid, old.text);
END;
CREATE TRIGGER IF NOT EXISTS full_texts_after_update AFTER UPDATE ON full_texts BEGIN
  INSERT INTO full_texts_fts(full_texts_fts, rowid, text) VALUES ('delete', old.rowid, old.text);
  INSERT INTO full_texts_fts(rowid, text) VALUES (new.rowid, new.text);
END;
)sql";

// The library list without its pictures. Covers are tens of kilobytes kept
// inside each row, before half of its columns, so any read of a whole row
// walks them. The list reads instead a covering index of every other column
// and a side table of short picture stand-ins (first 40 characters, length,
// last 200 characters), kept in step by triggers: enough to tell whether a
// picture is an image and whether it changed.
constexpr std::string_view kCreateListing = R"sql(
CREATE TABLE IF NOT EXISTS library_pictures (
  id TEXT PRIMARY KEY NOT NULL,
  cover TEXT,
  custom_cover TEXT
);
INSERT OR REPLACE INTO library_pictures (id, cover, custom_cover)
  SELECT id, CASE WHEN length(cover) <= 240 THEN cover ELSE substr(cover, 1, 40) || '#' || length(cover) || '#' || substr(cover, -200) END, CASE WHEN length(custom_cover) <= 240 THEN custom_cover ELSE substr(custom_cover, 1, 40) || '#' || length(custom_cover) || '#' || substr(custom_cover, -200) END FROM library;
CREATE TRIGGER IF NOT EXISTS library_pictures_after_insert AFTER INSERT ON library BEGIN
  INSERT OR REPLACE INTO library_pictures (id, cover, custom_cover) VALUES (new.id, CASE WHEN length(new.cover) <= 240 THEN new.cover ELSE substr(new.cover, 1, 40) || '#' || length(new.cover) || '#' || substr(new.cover, -200) END, CASE WHEN length(new.custom_cover) <= 240 THEN new.custom_cover ELSE substr(new.custom_cover, 1, 40) || '#' || length(new.custom_cover) || '#' || substr(new.custom_cover, -200) END);
END;
CREATE TRIGGER IF NOT EXISTS library_pictures_after_update AFTER UPDATE ON library BEGIN
  DELETE FROM library_pictures WHERE id = old.id;
  INSERT OR REPLACE INTO library_pictures (id, cover, custom_cover) VALUES (new.id, CASE WHEN length(new.cover) <= 240 THEN new.cover ELSE substr(new.cover, 1, 40) || '#' || length(new.cover) || '#' || substr(new.cover, -200) END, CASE WHEN length(new.custom_cover) <= 240 THEN new.custom_cover ELSE substr(new.custom_cover, 1, 40) || '#' || length(new.custom_cover) || '#' || substr(new.custom_cover, -200) END);
END;
CREATE TRIGGER IF NOT EXISTS library_pictures_after_delete AFTER DELETE ON library BEGIN
  DELETE FROM library_pictures WHERE id = old.id;
END;
CREATE INDEX IF NOT EXISTS idx_library_listing ON library(
  last_opened DESC, id, name, title, author, file_type, size, added_at, last_page, total_pages, word_count,
  folder, subjects, content_hash, needs_reopen, shell_fs, from_pel, pel_source, gut_id, read_status
);
)sql";

// Folder renames and deletes find their records by folder; the pictures
// stand-ins are rebuilt only when a picture changes, so such an update
// never reads the covers of the rows it moves.
constexpr std::string_view kFolderIndex = R"sql(
CREATE INDEX IF NOT EXISTS idx_library_folder ON library(folder) WHERE folder IS NOT NULL;
DROP TRIGGER IF EXISTS library_pictures_after_update;
CREATE TRIGGER library_pictures_after_update AFTER UPDATE OF id, cover, custom_cover ON library BEGIN
  DELETE FROM library_pictures WHERE id = old.id;
  INSERT OR REPLACE INTO library_pictures (id, cover, custom_cover) VALUES (new.id, CASE WHEN length(new.cover) <= 240 THEN new.cover ELSE substr(new.cover, 1, 40) || '#' || length(new.cover) || '#' || substr(new.cover, -200) END, CASE WHEN length(new.custom_cover) <= 240 THEN new.custom_cover ELSE substr(new.custom_cover, 1, 40) || '#' || length(new.custom_cover) || '#' || substr(new.custom_cover, -200) END);
END;
)sql";

// The length of each book's whole text beside the stored (possibly cut)
// text, and a trigram index over the stored texts so that a search finds a
// phrase inside words ("iron" in "irony"), not only whole words.
constexpr std::string_view kCreateFullTextTrigrams = R"sql(
ALTER TABLE full_texts ADD COLUMN full_length INTEGER;
CREATE VIRTUAL TABLE IF NOT EXISTS full_texts_tri USING fts5(
  text, content='full_texts', content_rowid='rowid', tokenize='trigram'
);
INSERT INTO full_texts_tri(full_texts_tri) VALUES ('rebuild');
CREATE TRIGGER IF NOT EXISTS full_texts_tri_after_insert AFTER INSERT ON full_texts BEGIN
  INSERT INTO full_texts_tri(rowid, text) VALUES (new.rowid, new.text);
END;
CREATE TRIGGER IF NOT EXISTS full_texts_tri_after_delete AFTER DELETE ON full_texts BEGIN
  INSERT INTO full_texts_tri(full_texts_tri, rowid, text) VALUES ('delete', old.rowid, old.text);
END;
CREATE TRIGGER IF NOT EXISTS full_texts_tri_after_update AFTER UPDATE OF text ON full_texts BEGIN
  INSERT INTO full_texts_tri(full_texts_tri, rowid, text) VALUES ('delete', old.rowid, old.text);
  INSERT INTO full_texts_tri(rowid, text) VALUES (new.rowid, new.text);
END;
)sql";

// Covers in a table of their own. In the library row they made every
// record tens of kilobytes over a chain of overflow pages, and any change
// of size (a folder renamed, a subject removed) rewrote that whole chain.
// The library's picture columns stay, always empty, for older programs.
// The picture stand-ins now follow this table; a record without pictures
// has none (the listing reads them through a left join).
constexpr std::string_view kSeparateCovers = R"sql(
CREATE TABLE IF NOT EXISTS library_covers (
  id TEXT PRIMARY KEY NOT NULL,
  cover TEXT,
  custom_cover TEXT
);
DROP TRIGGER IF EXISTS library_pictures_after_insert;
DROP TRIGGER IF EXISTS library_pictures_after_update;
INSERT OR REPLACE INTO library_covers (id, cover, custom_cover)
  SELECT id, cover, custom_cover FROM library WHERE cover IS NOT NULL OR custom_cover IS NOT NULL;
UPDATE library SET cover = NULL, custom_cover = NULL WHERE cover IS NOT NULL OR custom_cover IS NOT NULL;
CREATE TRIGGER IF NOT EXISTS library_covers_after_library_delete AFTER DELETE ON library BEGIN
  DELETE FROM library_covers WHERE id = old.id;
END;
CREATE TRIGGER IF NOT EXISTS library_covers_after_insert AFTER INSERT ON library_covers BEGIN
  INSERT OR REPLACE INTO library_pictures (id, cover, custom_cover) VALUES (new.id, CASE WHEN length(new.cover) <= 240 THEN new.cover ELSE substr(new.cover, 1, 40) || '#' || length(new.cover) || '#' || substr(new.cover, -200) END, CASE WHEN length(new.custom_cover) <= 240 THEN new.custom_cover ELSE substr(new.custom_cover, 1, 40) || '#' || length(new.custom_cover) || '#' || substr(new.custom_cover, -200) END);
END;
CREATE TRIGGER IF NOT EXISTS library_covers_after_update AFTER UPDATE ON library_covers BEGIN
  DELETE FROM library_pictures WHERE id = old.id;
  INSERT OR REPLACE INTO library_pictures (id, cover, custom_cover) VALUES (new.id, CASE WHEN length(new.cover) <= 240 THEN new.cover ELSE substr(new.cover, 1, 40) || '#' || length(new.cover) || '#' || substr(new.cover, -200) END, CASE WHEN length(new.custom_cover) <= 240 THEN new.custom_cover ELSE substr(new.custom_cover, 1, 40) || '#' || length(new.custom_cover) || '#' || substr(new.custom_cover, -200) END);
END;
CREATE TRIGGER IF NOT EXISTS library_covers_after_delete AFTER DELETE ON library_covers BEGIN
  DELETE FROM library_pictures WHERE id = old.id;
END;
)sql";

// Where each page of a book starts in its stored text, as a JSON list of
// UTF-16 offsets, so a search hit is placed on its page. The word index is
// rebuilt only when the text itself changes, not when its pages are
// rewritten beside it.
constexpr std::string_view kFullTextPageOffsets = R"sql(
ALTER TABLE full_texts ADD COLUMN page_offsets TEXT;
DROP TRIGGER IF EXISTS full_texts_after_update;
CREATE TRIGGER full_texts_after_update AFTER UPDATE OF text ON full_texts BEGIN
  INSERT INTO full_texts_fts(full_texts_fts, rowid, text) VALUES ('delete', old.rowid, old.text);
  INSERT INTO full_texts_fts(rowid, text) VALUES (new.rowid, new.text);
END;
)sql";

// The place inside the last page (an EPUB CFI) beside the page itself; the
// listing's covering index takes the new column in, so the listing still
// never reads the table.
constexpr std::string_view kLastLocation = R"sql(
ALTER TABLE library ADD COLUMN last_location TEXT;
DROP INDEX IF EXISTS idx_library_listing;
CREATE INDEX idx_library_listing ON library(
  last_opened DESC, id, name, title, author, file_type, size, added_at, last_page, total_pages, word_count,
  folder, subjects, content_hash, needs_reopen, shell_fs, from_pel, pel_source, gut_id, read_status, last_location
);
)sql";

constexpr Migration kMigrations[] = {
    {1, "create library/highlights/bookmarks/sessions tables", kCreateTables},
    {2, "add read_status column to library", "ALTER TABLE library ADD COLUMN read_status TEXT;"},
    {3, "add custom_cover column to library", "ALTER TABLE library ADD COLUMN custom_cover TEXT;"},
    {4, "create full_texts table with its FTS5 index", kCreateFullTexts},
    // Lets the library list walk rows in order instead of sorting whole
    // rows, covers included.
    {5, "index library by last_opened", "CREATE INDEX IF NOT EXISTS idx_library_last_opened ON library(last_opened DESC);"},
    {6, "library list without pictures: covering index and picture stand-ins", kCreateListing},
    {7, "index library by folder; rebuild picture stand-ins only when a picture changes", kFolderIndex},
    {8, "full text lengths and a trigram index over full texts", kCreateFullTextTrigrams},
    {9, "covers in their own table, out of the library rows", kSeparateCovers},
    {10, "tokens of committed backup imports whose settings part is pending",
     "CREATE TABLE IF NOT EXISTS backup_import_commits (token TEXT PRIMARY KEY) WITHOUT ROWID;"},
    {11, "page offsets beside full texts; word index follows text changes only", kFullTextPageOffsets},
    {12, "place inside the last page beside it in library", kLastLocation},
};

constexpr std::string_view kCreateRecord = R"sql(
CREATE TABLE IF NOT EXISTS pelio_schema_migrations (
  version INTEGER PRIMARY KEY,
  description TEXT NOT NULL,
  applied_at INTEGER NOT NULL
);
)sql";

int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool is_recorded(Connection& connection, int version) {
  return connection.prepare("SELECT 1 FROM pelio_schema_migrations WHERE version = ?")
      .bind(1, int64_t{version})
      .step();
}

void apply_one(Connection& connection, const Migration& migration) {
  Transaction transaction(connection);
  // Checked again under the write lock: another process may have applied
  // it since the versions were read.
  if (is_recorded(connection, migration.version)) return;
  try {
    connection.execute(migration.sql);
  } catch (const SqliteError& error) {
    throw SqliteError("Migration " + std::to_string(migration.version) + " failed: " + error.what());
  }
  connection.prepare("INSERT INTO pelio_schema_migrations (version, description, applied_at) VALUES (?, ?, ?)")
      .bind(1, int64_t{migration.version})
      .bind(2, migration.description)
      .bind(3, now_ms())
      .run();
  transaction.commit();
}

}  // namespace

std::span<const Migration> library_migrations() { return kMigrations; }

std::vector<int> applied_versions(Connection& connection) {
  connection.execute(kCreateRecord);
  auto query = connection.prepare("SELECT version FROM pelio_schema_migrations ORDER BY version");
  std::vector<int> versions;
  while (query.step()) versions.push_back(static_cast<int>(query.column_int(0)));
  return versions;
}

void apply_migrations(Connection& connection, std::span<const Migration> migrations) {
  const auto done = applied_versions(connection);
  const std::set<int> applied(done.begin(), done.end());
  std::vector<Migration> ordered(migrations.begin(), migrations.end());
  std::ranges::sort(ordered, {}, &Migration::version);
  for (const auto& migration : ordered) {
    if (!applied.contains(migration.version)) apply_one(connection, migration);
  }
}

}  // namespace pelio::storage
