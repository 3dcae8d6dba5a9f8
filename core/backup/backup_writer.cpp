/*
 * Streams a backup as JSON whose outer braces, commas and book list are written by hand while the
 * values come from the JSON library. write_backup takes the settings lists first, then opens a
 * read snapshot, counts the rows for progress and writes the fields in order. write_books also
 * collects the folder map that the later bookFolders field needs, and write_full_texts comes last
 * because it ends without a comma. Both advance the same `done` counter.
 */
#include "backup/backup_writer.hpp"

#include <ctime>
#include <cstdio>
#include <vector>

#include "storage/full_text_store.hpp"
#include "storage/library_record.hpp"
#include "storage/library_store.hpp"

namespace pelio::backup {
namespace {

using storage::Connection;

// Bytes that are not valid UTF-8 come out as U+FFFD; the library's default handler would throw in
// the middle of the document.
constexpr auto kDump = nlohmann::detail::error_handler_t::replace;

// `value` as two-space indented JSON whose lines after the first start at
// nesting `level`, so it can stand inside the streamed document.
void write_value(std::ostream& out, const OrderedJson& value, int level) {
  const std::string text = value.dump(2, ' ', false, kDump);
  const std::string margin(static_cast<size_t>(level) * 2, ' ');
  size_t start = 0;
  // A line break inside a string is dumped as an escape, so each raw newline found here belongs to
  // the layout and may be followed by the margin. At level 2 a book's fields get their own two
  // spaces plus four, six in all.
  for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
    out.write(text.data() + start, static_cast<std::streamsize>(nl + 1 - start));
    out << margin;
    start = nl + 1;
  }
  out.write(text.data() + start, static_cast<std::streamsize>(text.size() - start));
}

void write_field(std::ostream& out, std::string_view name, const OrderedJson& value, bool last = false) {
  out << "  " << OrderedJson(name).dump() << ": ";
  write_value(out, value, 1);
  out << (last ? "\n" : ",\n");
}

// Text is answered as it stands, without parsing, and any other value as compact JSON: the number
// 18 becomes "18". Absent and null both give nullopt, which lets settings_object choose the
// fallback.
std::optional<std::string> setting_text(const Json& settings, std::string_view key) {
  const auto it = settings.find(key);
  if (it == settings.end() || it->is_null()) return std::nullopt;
  return it->is_string() ? it->get<std::string>() : it->dump(-1, ' ', false, kDump);
}

OrderedJson list_setting(const Json& settings, std::string_view key) {
  auto value = setting_value(settings, key);
  return value && value->is_array() ? *value : OrderedJson::array();
}

OrderedJson object_setting(const Json& settings, std::string_view key) {
  auto value = setting_value(settings, key);
  return value && value->is_object() ? *value : OrderedJson::object();
}

OrderedJson settings_object(const Json& settings) {
  OrderedJson object = OrderedJson::object();
  for (const auto& field : kSettingFields) {
    const auto text = setting_text(settings, field.key);
    if (text) {
      object[std::string(field.field)] = *text;
    } else if (field.fallback.empty()) {
      object[std::string(field.field)] = nullptr;
    } else {
      object[std::string(field.field)] = field.fallback;
    }
  }
  return object;
}

// Null and the empty string both become null, so a backup has one form for a missing value.
OrderedJson or_null(const Json& value) {
  const bool empty = value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty());
  return empty ? OrderedJson(nullptr) : OrderedJson(value);
}

// A library record as a book entry: the fields of the format, in its order.
OrderedJson book_entry(const Json& record) {
  // The record is const, so operator[] cannot add a key and must not be given a missing one:
  // record_from_row has to supply each key read here.
  OrderedJson entry = OrderedJson::object();
  entry["id"] = record["id"];
  entry["name"] = record["name"];
  entry["title"] = record["title"];
  entry["contentHash"] = or_null(record["contentHash"]);
  entry["folder"] = or_null(record["folder"]);
  entry["subjects"] = record["subjects"].is_array() ? OrderedJson(record["subjects"]) : OrderedJson::array();
  entry["fileType"] = record["fileType"];
  entry["size"] = record["size"];
  entry["addedAt"] = record["addedAt"];
  entry["lastOpened"] = record["lastOpened"];
  entry["lastPage"] = record["lastPage"];
  entry["totalPages"] = record["totalPages"];
  entry["wordCount"] = record["wordCount"];
  entry["needsReopen"] = record["needsReopen"];
  entry["cover"] = record["cover"];
  entry["readStatus"] = or_null(record["readStatus"]);
  return entry;
}

int64_t count_of(Connection& db, std::string_view sql) {
  auto query = db.prepare(sql);
  return query.step() ? query.column_int(0) : 0;
}

// Only the start of each text is read: substr counts code points, each one
// or two UTF-16 units, so this many always holds the units a backup keeps.
constexpr std::string_view kTextsOfBooks =
    "SELECT f.id, substr(f.text, 1, ?) FROM full_texts AS f JOIN library AS l ON l.id = f.id "
    "ORDER BY l.last_opened DESC, l.id";

// Ends the read transaction however the export ends.
class ReadSnapshot {
 public:
  // SQLite's BEGIN fixes the state at the first read, here the library count, and the records and
  // texts read later see that same state.
  explicit ReadSnapshot(Connection& db) : db_(db) { db_.execute("BEGIN"); }
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;
  ~ReadSnapshot() {
    // A destructor that throws while an export error is already unwinding would end the program,
    // so a failed COMMIT is swallowed.
    try {
      db_.execute("COMMIT");
    } catch (...) {
    }
  }

 private:
  Connection& db_;
};

// Streams the books, answering the folder of each record that has one.
OrderedJson write_books(Connection& db, std::ostream& out, size_t& done, size_t total, const Progress& progress,
                        size_t& count) {
  OrderedJson book_folders = OrderedJson::object();
  auto rows = db.prepare(storage::select_records_sql("ORDER BY l.last_opened DESC, l.id"));
  out << "  \"books\": [";
  while (rows.step()) {
    const Json record = storage::record_from_row(rows);
    // The comma goes before each entry but the first, so the last row needs no special case.
    // `count` must therefore be 0 on entry.
    out << (count == 0 ? "\n    " : ",\n    ");
    write_value(out, book_entry(record), 2);
    const Json& folder = record["folder"];
    if (folder.is_string() && !folder.get_ref<const std::string&>().empty()) {
      book_folders[record["id"].get<std::string>()] = folder;
    }
    ++count;
    // With 3 books and 2 texts, the books report 1 to 3 of 5 and write_full_texts goes on with 4
    // and 5.
    if (progress) progress(++done, total);
  }
  out << (count == 0 ? "],\n" : "\n  ],\n");
  return book_folders;
}

size_t write_full_texts(Connection& db, std::ostream& out, size_t& done, size_t total, const Progress& progress) {
  auto rows = db.prepare(kTextsOfBooks);
  rows.bind(1, static_cast<int64_t>(kMaxFullTextUnits));
  size_t count = 0;
  out << "  \"fullTexts\": {";
  while (rows.step()) {
    out << (count == 0 ? "\n    " : ",\n    ");
    // The SQL cut counts code points, so a text of characters above U+FFFF can arrive with twice
    // the allowed UTF-16 units; the second cut brings it down to the limit.
    out << OrderedJson(rows.column_text(0)).dump(-1, ' ', false, kDump) << ": "
        << OrderedJson(storage::utf8_prefix_in_utf16_units(rows.column_text(1), kMaxFullTextUnits))
               .dump(-1, ' ', false, kDump);
    ++count;
    if (progress) progress(++done, total);
  }
  out << (count == 0 ? "}\n" : "\n  }\n");
  return count;
}

}  // namespace

std::optional<OrderedJson> setting_value(const Json& settings, std::string_view key) {
  const auto it = settings.find(key);
  if (it == settings.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return OrderedJson(*it);
  // A string is taken as JSON text: "[1,2]" gives a list, but a bare word such as dark does not
  // parse and gives nullopt.
  auto parsed = OrderedJson::parse(it->get_ref<const std::string&>(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

std::string iso_utc_millis(Clock::time_point moment) {
  const auto ms = std::chrono::floor<std::chrono::milliseconds>(moment);
  // to_time_t may round or truncate a finer value, so it gets whole seconds: 1735689600123 ms
  // splits into 1735689600 s and 123 ms, written as 2025-01-01T00:00:00.123Z.
  const std::time_t seconds = Clock::to_time_t(std::chrono::floor<std::chrono::seconds>(ms));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>((ms.time_since_epoch() % std::chrono::seconds(1)).count()));
  return text;
}

std::string backup_file_name(Clock::time_point moment) {
  return "pelio-backup-" + iso_utc_millis(moment).substr(0, 10) + ".pelio";
}

BackupSummary write_backup(storage::LibraryDatabase& database, const Json& settings, std::ostream& out,
                           const Progress& progress, Clock::time_point now) {
  // From here a failed write throws at once instead of being ignored. The setting stays on the
  // caller's stream after the return.
  out.exceptions(std::ios_base::badbit | std::ios_base::failbit);
  BackupSummary summary;
  const OrderedJson highlights = list_setting(settings, kHighlightsKey);
  const OrderedJson bookmarks = list_setting(settings, kBookmarksKey);
  const OrderedJson folders = list_setting(settings, kFoldersKey);
  summary.highlights = highlights.size();
  summary.bookmarks = bookmarks.size();
  summary.folders = folders.size();

  database.with_connection([&](Connection& db) {
    ReadSnapshot snapshot(db);
    const auto books = static_cast<size_t>(count_of(db, "SELECT count(*) FROM library"));
    // The join matches the one in kTextsOfBooks: a text without a library row is neither counted
    // nor written, so progress ends at `total`.
    const auto texts = static_cast<size_t>(count_of(db, "SELECT count(*) FROM full_texts AS f JOIN library AS l ON l.id = f.id"));
    const size_t total = books + texts;
    size_t done = 0;
    if (progress) progress(0, total);

    out << "{\n";
    write_field(out, "_pelio", true);
    write_field(out, "version", kFormatVersion);
    write_field(out, "exportedAt", iso_utc_millis(now));
    write_field(out, "appVersion", kAppVersion);
    const OrderedJson book_folders = write_books(db, out, done, total, progress, summary.books);
    write_field(out, "highlights", highlights);
    write_field(out, "bookmarks", bookmarks);
    write_field(out, "hlLabels", object_setting(settings, kLabelsKey));
    write_field(out, "allTags", list_setting(settings, kTagsKey));
    write_field(out, "readingList", list_setting(settings, kReadingListKey));
    write_field(out, "settings", settings_object(settings));
    write_field(out, "folders", folders);
    write_field(out, "bookFolders", book_folders);
    write_field(out, "subjects", list_setting(settings, kSubjectsKey));
    summary.full_texts = write_full_texts(db, out, done, total, progress);
    out << "}\n";
  });
  // Buffered bytes may fail only now; flushing while exceptions are on reports that before the
  // summary is returned.
  out.flush();
  return summary;
}

}  // namespace pelio::backup
