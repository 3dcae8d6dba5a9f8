#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace pelio::storage {

constexpr size_t kContentHashHeadBytes = 65536;
constexpr size_t kContentHashTailBytes = 4096;

// A book's content fingerprint: SHA-256 of its first 64 KiB followed by its
// last 4 KiB (overlapping for short files, so a 10-byte file is hashed
// twice over), as the first 16 lower-case hex digits. Null for no bytes or
// when the digest fails. Reads at most 68 KiB whatever the size.
std::optional<std::string> compute_content_hash(std::span<const std::byte> bytes);

}  // namespace pelio::storage
