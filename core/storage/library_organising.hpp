#pragma once
#include <cstddef>
#include <string>

#include "storage/library_database.hpp"

namespace pelio::storage {

// Changes that touch every record of a folder or every record carrying a
// subject. Each runs as one transaction: a reader sees the library before
// or after the change, never half-way, and a crash leaves all or nothing.
// Each answers the number of records changed; a database failure throws
// SqliteError and changes nothing.

// Moves every record in folder `from` to folder `to`. Throws
// std::invalid_argument when either name is empty.
size_t rename_folder(LibraryDatabase& database, const std::string& from, const std::string& to);

// Takes every record out of folder `name`.
size_t clear_folder(LibraryDatabase& database, const std::string& name);

// Removes `subject` from the subject list of every record carrying it,
// keeping the order of the others.
size_t remove_subject(LibraryDatabase& database, const std::string& subject);

}  // namespace pelio::storage
