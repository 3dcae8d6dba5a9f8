#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace pelio::shell {

// Longest download name in bytes, extension included; leaves room under the
// usual 255-byte limit for a " (n)" variant.
constexpr size_t kMaxDownloadNameBytes = 200;

// A file name that is safe to create in the downloads folder, made from an
// untrusted one (it may come from a backup, a bundle or a catalogue): only
// its last path component, control characters (bidirectional formatting
// characters too) replaced by "_", never "." or
// ".." or empty ("download"), no leading dot (the file would be hidden), at
// most kMaxDownloadNameBytes bytes, cut at a UTF-8 character boundary while
// the extension is kept.
std::string safe_download_name(std::string_view requested);

// "name (n).ext" for n >= 1; the name itself for n == 0.
std::string numbered_download_name(const std::string& name, unsigned n);

// Writes `bytes` into `folder` under the safe form of `requested`, or its
// first free numbered variant, and answers the name written. The bytes go to
// a hidden temporary file first and are moved to the final name only once
// complete and flushed, without ever replacing an existing file, so two
// downloads of one name at once get two names and a failed write leaves
// nothing behind. Creates the folder when missing. Throws std::system_error
// whose message is the operating system's description on failure.
std::string write_download(const std::filesystem::path& folder, std::string_view requested,
                           std::span<const std::byte> bytes);

// As write_download, for content streamed by `write` into the file (a
// backup of the whole library). An exception from `write` leaves nothing
// behind and reaches the caller.
std::string write_download_with(const std::filesystem::path& folder, std::string_view requested,
                                const std::function<void(std::ostream&)>& write);

}  // namespace pelio::shell
