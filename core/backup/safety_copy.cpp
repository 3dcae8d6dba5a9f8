/*
 * Writes a backup under a time-stamped name and then deletes the oldest such copies beyond the
 * limit. The name carries the order: pruning sorts by path and never looks at file times.
 */
#include "backup/safety_copy.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "util/atomic_file.hpp"

namespace pelio::backup {
namespace {

constexpr std::string_view kPrefix = "pelio-before-import-";
constexpr std::string_view kExtension = ".pelio";

// "2025-01-01T10-20-30-123Z": sorts by time and is a valid file name everywhere.
std::string file_stamp(Clock::time_point now) {
  std::string stamp = iso_utc_millis(now);
  std::replace(stamp.begin(), stamp.end(), ':', '-');
  std::replace(stamp.begin(), stamp.end(), '.', '-');
  return stamp;
}

bool is_safety_copy(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return name.starts_with(kPrefix) && name.ends_with(kExtension);
}

void prune(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> copies;
  std::error_code ec;
  // With `ec` given, a folder that cannot be opened yields no items, so nothing is pruned.
  for (const auto& item : std::filesystem::directory_iterator(folder, ec)) {
    if (item.is_regular_file(ec) && is_safety_copy(item.path())) copies.push_back(item.path());
  }
  if (copies.size() <= kSafetyCopiesKept) return;
  std::sort(copies.begin(), copies.end());
  // With 7 copies and 5 kept, only i = 0 and 1 pass the test. Adding on the left avoids an
  // unsigned subtraction.
  for (size_t i = 0; i + kSafetyCopiesKept < copies.size(); ++i) std::filesystem::remove(copies[i], ec);
}

}  // namespace

std::filesystem::path write_safety_copy(storage::LibraryDatabase& database, const Json& settings,
                                        const std::filesystem::path& folder, Clock::time_point now) {
  std::filesystem::path path = folder / (std::string(kPrefix) + file_stamp(now) + std::string(kExtension));
  // A second copy for the same millisecond gets "-1", then "-2", instead of replacing the first.
  for (int n = 1; std::filesystem::exists(path); ++n) {
    path = folder / (std::string(kPrefix) + file_stamp(now) + "-" + std::to_string(n) + std::string(kExtension));
  }
  util::write_file_atomically_with(path, [&](std::ostream& out) { write_backup(database, settings, out, {}, now); });
  // Pruning waits until the new copy is written, so a failed write costs no older copy.
  prune(folder);
  return path;
}

}  // namespace pelio::backup
