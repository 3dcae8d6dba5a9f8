#pragma once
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

}  // namespace pelio::util
