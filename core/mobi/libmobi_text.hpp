#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelio::mobi {

// Books read through libmobi. Both throw MobiError when libmobi cannot read
// the book, and "this book is DRM-protected" for an encrypted one.

// The markup of a KF8 book (AZW3), rebuilt from its skeleton and fragment
// indexes by libmobi, its parts joined in reading order.
std::string kf8_markup(std::string_view bytes);

// The text records of a HUFF/CDIC-compressed book, decompressed and joined,
// as raw bytes in the book's encoding; nullopt when they come to more than
// `max_text_bytes`.
std::optional<std::string> huffcdic_text(std::string_view bytes, size_t max_text_bytes);

}  // namespace pelio::mobi
