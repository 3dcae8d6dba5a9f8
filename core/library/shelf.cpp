#include "library/shelf.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "library/auto_theme.hpp"

namespace pelio::library {
namespace {

enum ShelfColumn { kId, kName, kTitle, kFileType, kFolder, kLastOpened, kAddedAt, kLastPage, kTotalPages, kReadStatus, kSubjects, kFromPel };

// The listing index covers every one of these columns, so the table itself
// (with its long cover pictures) is never read.
constexpr const char* kShelfSql =
    "SELECT id, name, title, file_type, folder, last_opened, added_at, last_page, total_pages, read_status, subjects, from_pel"
    " FROM library INDEXED BY idx_library_listing ORDER BY last_opened DESC";

ShelfBook book_from_row(const storage::Statement& row) {
  ShelfBook book;
  book.id = row.column_text(kId);
  const std::string name = row.column_text(kName);
  const auto title = row.column_optional_text(kTitle);
  book.sort_title = title ? *title : name;
  const std::string folder = row.column_text(kFolder);
  if (!folder.empty()) {
    book.section = folder;
  } else {
    book.section = automatic_theme(title.value_or(""), name, row.column_text(kFileType));
    if (book.section.empty()) book.section = kUncategorised;
  }
  book.read_status = row.column_text(kReadStatus);
  book.subjects_json = row.column_text(kSubjects);
  book.last_opened = row.column_double(kLastOpened);
  book.added_at = row.column_double(kAddedAt);
  // A stored last page of 0 reads as page 1, as in the records themselves.
  const double last_page = row.column_double(kLastPage) == 0 ? 1 : row.column_double(kLastPage);
  const double total_pages = row.column_double(kTotalPages);
  book.progress = total_pages != 0 ? last_page / total_pages : 0;
  book.from_pel = row.column_int(kFromPel) != 0;
  return book;
}

}  // namespace

bool ShelfBook::has_subject(const std::string& subject) const {
  const auto list = nlohmann::json::parse(subjects_json, nullptr, false);
  if (!list.is_array()) return false;
  return std::any_of(list.begin(), list.end(), [&](const auto& item) { return item.is_string() && item == subject; });
}

std::vector<ShelfBook> read_shelf(storage::LibraryDatabase& database) {
  return database.with_connection([](storage::Connection& db) {
    auto query = db.prepare_cached(kShelfSql);
    std::vector<ShelfBook> books;
    while (query->step()) books.push_back(book_from_row(*query));
    return books;
  });
}

long long database_version(storage::LibraryDatabase& database) {
  return database.with_connection([](storage::Connection& db) {
    auto query = db.prepare_cached("PRAGMA data_version");
    query->step();
    return static_cast<long long>(query->column_int(0));
  });
}

}  // namespace pelio::library
