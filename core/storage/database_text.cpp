#include "storage/database_text.hpp"

#include <cstdint>
#include <cstring>

#include "util/utf.hpp"

namespace pelio::storage {
namespace {

bool ascii_word(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080ULL) == 0;
}

// Length of the well-formed sequence starting at `p` (lead byte >= 0x80),
// or 0 when it is malformed.
size_t sequence_length(const unsigned char* p, size_t left) {
  const unsigned char lead = p[0];
  size_t length = 0;
  unsigned char lower = 0x80, upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return 0;
  }
  if (left < length || p[1] < lower || p[1] > upper) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (p[k] < 0x80 || p[k] > 0xBF) return 0;
  }
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  while (left > 0) {
    if (left >= 8 && ascii_word(p)) {
      p += 8;
      left -= 8;
    } else if (*p < 0x80) {
      ++p;
      --left;
    } else {
      const size_t length = sequence_length(p, left);
      if (length == 0) return false;
      p += length;
      left -= length;
    }
  }
  return true;
}

std::string database_text(std::string text) {
  return is_valid_utf8(text) ? std::move(text) : util::sanitize_utf8(text);
}

}  // namespace pelio::storage
