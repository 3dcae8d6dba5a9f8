#pragma once
#include <cstddef>
#include <filesystem>

#include "backup/backup_writer.hpp"

namespace pelio::backup {

constexpr size_t kSafetyCopiesKept = 5;

// Before an import changes anything, the current library, lists and
// settings are written as a backup into `folder` (the data folder's
// "backups"), named "pelio-before-import-<UTC time>.pelio"; only the newest
// kSafetyCopiesKept such copies are kept. Answers the path written. Throws
// when the copy cannot be written, so the import does not go on without it.
std::filesystem::path write_safety_copy(storage::LibraryDatabase& database, const Json& settings,
                                        const std::filesystem::path& folder, Clock::time_point now = Clock::now());

}  // namespace pelio::backup
