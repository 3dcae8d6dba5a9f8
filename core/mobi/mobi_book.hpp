#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelio::mobi {

// How a book's text was read.
enum class TextPath { PalmDoc, Uncompressed, HuffCdic, Kf8 };
std::string_view text_path_name(TextPath path);

// A MOBI / AZW / AZW3 book reduced to what the reader shows.
struct MobiBook {
  std::string text;                    // UTF-8, block boundaries as line breaks
  std::optional<std::string> title;    // EXTH updated title, else the full name
  std::optional<std::string> author;   // EXTH author(s), joined with ", "
  std::optional<std::string> cover;    // the cover image record's bytes
  TextPath path = TextPath::PalmDoc;
};

// Bytes decompressed from all text records together (or a KF8 book's
// rebuilt markup) may not pass this; a book past it is refused.
inline constexpr size_t kMaxBookTextBytes = size_t(256) << 20;

// Reads a book from its bytes. Throws MobiError for a damaged file, an
// encrypted one ("this book is DRM-protected"), one without text, or one
// whose text passes `max_text_bytes`. KF8 books (AZW3) are rebuilt and
// HUFF/CDIC text is decompressed through libmobi; everything else is read
// here.
MobiBook load_mobi(std::string_view bytes, size_t max_text_bytes = kMaxBookTextBytes);

}  // namespace pelio::mobi
