#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "storage/sqlite_connection.hpp"

namespace pelio::storage {

using Json = nlohmann::json;

// The columns of `library` in schema order, comma separated, for
// "SELECT <columns>" and "INSERT OR REPLACE INTO library (<columns>)".
const std::string& library_columns();
size_t library_column_count();

// library_columns() for a select over `library AS l LEFT JOIN
// library_covers AS c`: the picture columns come from `c`, where the
// covers are kept, the rest from `l`.
const std::string& library_record_columns();

// library_columns() for a select over `library AS l LEFT JOIN
// library_pictures AS p`: the picture columns (cover, custom_cover) come
// from the short stand-ins in `p`, the rest from `l`.
const std::string& library_listing_columns();

// Binds a library record (camelCase fields) to parameters 1…23 of a
// statement naming library_columns() in order (a statement numbering fewer
// parameters takes those it has). Falsy values (missing,
// null, false, 0, "") take the column's write default; the subjects list
// is stored as JSON text. With Pictures::Unbound the picture parameters
// (12 and 22) are left unbound, which reads as null. Throws
// std::invalid_argument when the record is not an object or has no usable id.
enum class Pictures { Bound, Unbound };
void bind_record(Statement& statement, const Json& record, Pictures pictures = Pictures::Bound);

// Maps the current row of a statement selecting library_columns() to a
// library record, with the read defaults (lastPage 0 → 1, bad subjects →
// empty list, …) and `data` null.
Json record_from_row(const Statement& row);

}  // namespace pelio::storage
