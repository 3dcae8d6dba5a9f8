#pragma once
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace pelio::util {

// Writes `bytes` to `path` so that readers see either the old file or the
// whole new one: temporary file in the same folder, flush to disk, rename.
// Creates missing parent folders. Throws std::system_error (a
// std::runtime_error) whose code is the operating system's error on failure.
void write_file_atomically(const std::filesystem::path& path, std::span<const std::byte> bytes);
void write_file_atomically(const std::filesystem::path& path, std::string_view text);
// The same for content too large to hold at once: `write` streams it. An
// exception from `write` leaves the old file (or none) in place.
void write_file_atomically_with(const std::filesystem::path& path, const std::function<void(std::ostream&)>& write);

// Every temporary file of the writers below is named by this prefix and 16
// lower-case hex digits, whatever the target's name: ".pelio-tmp-0123456789abcdef".
// Stores whose file names come from outside (book ids) must never give a
// file a name of that form.
inline constexpr std::string_view kAtomicTempPrefix = ".pelio-tmp-";

// Whether `name` is one write_file_atomically gives its temporary files.
// Temporaries of earlier versions ("<file name>.tmp-<number>") are not:
// that form cannot be told apart from a book stored under such an id.
bool is_atomic_temp_name(std::string_view name);

// Removes what writes cut short by a crash or a kill left behind: regular
// files directly in `folder` (not in sub-folders), owned by this user, with
// a temporary file's name (is_atomic_temp_name) and untouched for `min_age`. The age spares a
// write another process of ours has in flight. Returns how many went;
// never throws (a missing folder removes nothing).
size_t remove_stale_temp_files(const std::filesystem::path& folder,
                               std::chrono::seconds min_age = std::chrono::seconds(60));

}  // namespace pelio::util
