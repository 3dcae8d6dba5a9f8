/*
 * Translates between JSON library records and rows of the `library` table, driven by one table of
 * columns. The position of an entry in that table fixes three things at once: its place in the
 * generated column lists, its parameter number when a record is bound, and its result index when a
 * row is read. Writing and reading each apply their own default for falsy values, so a row holding
 * nulls or zeros from elsewhere still reads as a usable record.
 */
#include "storage/library_record.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "storage/database_text.hpp"

namespace pelio::storage {
namespace {

// How a record field becomes a column value.
enum class Write {
  AsIs,      // the value itself, null when missing
  OrNull,    // null when falsy
  OrZero,    // 0 when falsy
  OrOne,     // 1 when falsy
  Flag,      // 1 when truthy, else 0
  JsonList,  // JSON text of the value, "[]" when falsy
};

// How a column value becomes a record field.
enum class Read {
  AsStored,
  ZeroIfFalsy,
  OneIfFalsy,
  NullIfEmpty,
  Flag,      // non-zero is true
  JsonList,  // parsed JSON array, else the empty list
};

// Pairs an SQL column with its JSON field and the rule for each direction.
struct Column {
  std::string_view column;
  std::string_view field;
  Write write;
  Read read;
};

// Entry i is parameter i + 1 and result column i: `cover` at index 11 is parameter 12,
// `custom_cover` at index 21 is parameter 22. Inserting an entry in the middle shifts those
// numbers, which the covers statement in the store spells out literally. Keep the array size equal
// to the number of entries, since missing ones would be filled with empty names without a compile
// error.
constexpr std::array<Column, 23> kColumns = {{
    {"id", "id", Write::AsIs, Read::AsStored},
    {"name", "name", Write::AsIs, Read::AsStored},
    {"title", "title", Write::OrNull, Read::AsStored},
    {"author", "author", Write::OrNull, Read::AsStored},
    {"file_type", "fileType", Write::OrNull, Read::AsStored},
    {"size", "size", Write::OrZero, Read::ZeroIfFalsy},
    {"added_at", "addedAt", Write::OrZero, Read::ZeroIfFalsy},
    {"last_opened", "lastOpened", Write::OrZero, Read::ZeroIfFalsy},
    {"last_page", "lastPage", Write::OrOne, Read::OneIfFalsy},
    {"total_pages", "totalPages", Write::OrZero, Read::ZeroIfFalsy},
    {"word_count", "wordCount", Write::OrZero, Read::ZeroIfFalsy},
    {"cover", "cover", Write::OrNull, Read::AsStored},
    {"folder", "folder", Write::OrNull, Read::AsStored},
    {"subjects", "subjects", Write::JsonList, Read::JsonList},
    {"content_hash", "contentHash", Write::OrNull, Read::AsStored},
    {"needs_reopen", "needsReopen", Write::Flag, Read::Flag},
    {"shell_fs", "_shellFs", Write::Flag, Read::Flag},
    {"from_pel", "_fromPel", Write::Flag, Read::Flag},
    {"pel_source", "_pelSource", Write::OrNull, Read::AsStored},
    {"gut_id", "gutId", Write::OrNull, Read::AsStored},
    {"read_status", "readStatus", Write::OrNull, Read::NullIfEmpty},
    {"custom_cover", "customCover", Write::OrNull, Read::NullIfEmpty},
    // The place inside the page `last_page` names, as the book's renderer
    // addresses it (an EPUB CFI); kept last so the columns before keep
    // their parameter numbers.
    {"last_location", "lastLocation", Write::OrNull, Read::NullIfEmpty},
}};

// JavaScript truthiness, which the page's records follow.
bool truthy(const Json& value) {
  if (value.is_null()) return false;
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_integer()) return value.get<int64_t>() != 0;
  if (value.is_number_unsigned()) return value.get<uint64_t>() != 0;
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // NaN is the one value unequal to itself, and it is falsy in JavaScript.
    return d != 0 && d == d;
  }
  if (value.is_string()) return !value.get_ref<const std::string&>().empty();
  return true;  // arrays and objects
}

// Picks the SQLite type from the JSON type. Booleans become 0 or 1, and arrays or objects become
// their JSON text.
void bind_value(Statement& statement, int index, const Json& value) {
  if (value.is_null()) {
    statement.bind_null(index);
  } else if (value.is_boolean()) {
    statement.bind(index, int64_t{value.get<bool>() ? 1 : 0});
  } else if (value.is_number_integer() && !value.is_number_unsigned()) {
    // nlohmann reports unsigned numbers as integers too, so they are excluded here and
    // range-checked in the next branch.
    statement.bind(index, value.get<int64_t>());
  } else if (value.is_number_unsigned() && value.get<uint64_t>() <= uint64_t(INT64_MAX)) {
    statement.bind(index, static_cast<int64_t>(value.get<uint64_t>()));
  } else if (value.is_number()) {
    // Takes floats and also unsigned values above INT64_MAX, which SQLite's signed integers cannot
    // hold; those may lose precision as doubles.
    statement.bind(index, value.get<double>());
  } else if (value.is_string()) {
    statement.bind(index, std::string_view(value.get_ref<const std::string&>()));
  } else {
    statement.bind(index, std::string_view(value.dump()));
  }
}

const Json& field_of(const Json& record, std::string_view field) {
  // A missing field must still yield a reference that outlives the call, so one shared null serves
  // them all, and absent and null fields are treated alike.
  static const Json kNull;
  const auto it = record.find(field);
  return it == record.end() ? kNull : *it;
}

// With AsIs an empty name stays "", while OrNull turns an empty title into null. The void casts
// give both arms of each conditional the same type as bind_value.
void bind_column(Statement& statement, int index, const Column& column, const Json& value) {
  switch (column.write) {
    case Write::AsIs:
      return bind_value(statement, index, value);
    case Write::OrNull:
      return truthy(value) ? bind_value(statement, index, value) : (void)statement.bind_null(index);
    case Write::OrZero:
      return truthy(value) ? bind_value(statement, index, value) : (void)statement.bind(index, int64_t{0});
    case Write::OrOne:
      return truthy(value) ? bind_value(statement, index, value) : (void)statement.bind(index, int64_t{1});
    case Write::Flag:
      statement.bind(index, int64_t{truthy(value) ? 1 : 0});
      return;
    case Write::JsonList:
      // The value is expected to be a JSON array. A string that already contains JSON would be
      // dumped as a quoted string, and parse_list would later read it as an empty list.
      statement.bind(index, std::string_view(truthy(value) ? value.dump() : std::string("[]")));
      return;
  }
}

Json stored_value(const Statement& row, int column) {
  // The type belongs to the stored value, not to the column's declaration. Text "84" written to
  // the INTEGER column `gut_id` is converted by SQLite and comes back as the number 84.
  switch (row.column_type(column)) {
    case SQLITE_NULL:
      return nullptr;
    case SQLITE_INTEGER:
      return row.column_int(column);
    case SQLITE_FLOAT:
      return row.column_double(column);
    default:  // text, or a blob written by another program
      return database_text(row.column_text(column));
  }
}

// Null, malformed text and JSON of another kind, such as {"a":1}, all give an empty list; a failed
// parse yields a discarded value instead of throwing.
Json parse_list(const Json& stored) {
  if (!stored.is_string()) return Json::array();
  auto parsed = Json::parse(stored.get_ref<const std::string&>(), nullptr, /*allow_exceptions=*/false);
  return parsed.is_array() ? parsed : Json::array();
}

// Replaces only falsy values: a `last_page` of 0 or null reads as 1, while 7 stays 7.
Json read_column(const Column& column, Json stored) {
  switch (column.read) {
    case Read::AsStored:
      return stored;
    case Read::ZeroIfFalsy:
      return truthy(stored) ? stored : Json(0);
    case Read::OneIfFalsy:
      return truthy(stored) ? stored : Json(1);
    case Read::NullIfEmpty:
      return truthy(stored) ? stored : Json(nullptr);
    case Read::Flag:
      return truthy(stored);
    case Read::JsonList:
      return parse_list(stored);
  }
  return stored;
}

std::string join_columns() {
  std::string columns;
  for (const auto& column : kColumns) {
    if (!columns.empty()) columns += ", ";
    columns += column.column;
  }
  return columns;
}

bool is_picture(const Column& column) {
  return column.column == std::string_view("cover") || column.column == std::string_view("custom_cover");
}

// The columns for a select over `library AS l` joined with a table of
// pictures named `pictures`.
std::string join_qualified_columns(std::string_view pictures) {
  // Keeps the order of join_columns and changes only the prefixes, giving "l.id, l.name, …,
  // c.cover, l.folder, …", so record_from_row can read either select.
  std::string columns;
  for (const auto& column : kColumns) {
    if (!columns.empty()) columns += ", ";
    columns += (is_picture(column) ? std::string(pictures) : std::string("l")) + "." + std::string(column.column);
  }
  return columns;
}

}  // namespace

size_t library_column_count() { return kColumns.size(); }

const std::string& library_columns() {
  static const std::string columns = join_columns();
  return columns;
}

const std::string& library_record_columns() {
  static const std::string columns = join_qualified_columns("c");
  return columns;
}

const std::string& library_listing_columns() {
  static const std::string columns = join_qualified_columns("p");
  return columns;
}

void bind_record(Statement& statement, const Json& record, Pictures pictures) {
  if (!record.is_object()) throw std::invalid_argument("A library record must be an object");
  // The id is checked before anything is bound, so a rejected record leaves the statement's
  // bindings as they were.
  const Json& id = field_of(record, "id");
  if (!id.is_string() || id.get_ref<const std::string&>().empty()) {
    throw std::invalid_argument("A library record needs a non-empty text id");
  }
  // A statement that uses only the first parameters (the covers' ?1, ?12
  // and ?22) takes only those.
  const size_t bound = std::min(kColumns.size(), static_cast<size_t>(std::max(0, statement.parameter_count())));
  for (size_t i = 0; i < bound; ++i) {
    // Skipping does not bind null. The parameter reads as null only if no picture was bound to it
    // earlier, because resetting a statement keeps its bindings.
    if (pictures == Pictures::Unbound && is_picture(kColumns[i])) continue;
    bind_column(statement, static_cast<int>(i + 1), kColumns[i], field_of(record, kColumns[i].field));
  }
}

// Reads by position, so the select must list the columns in kColumns order and the statement must
// already stand on a row.
Json record_from_row(const Statement& row) {
  Json record = Json::object();
  for (size_t i = 0; i < kColumns.size(); ++i) {
    record[std::string(kColumns[i].field)] = read_column(kColumns[i], stored_value(row, static_cast<int>(i)));
  }
  record["data"] = nullptr;
  return record;
}

}  // namespace pelio::storage
