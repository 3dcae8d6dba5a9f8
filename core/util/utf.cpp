/*
 * Converts between UTF-8 and UTF-16, and repairs or checks UTF-8. The code that reads UTF-8 for
 * conversion or repair steps through it with decode_one, which moves the index past one character
 * or one bad sequence; UTF-8 output goes through append_utf8. The validity check has its own
 * scanner that builds no code points. Both must accept the same sequences, because to_valid_utf8
 * skips the repair when the check passes.
 */
#include "util/utf.hpp"

#include <cstdint>
#include <cstring>
#include <utility>

namespace pelio::util {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i` following the WHATWG UTF-8 decoder: an
// invalid sequence consumes only its maximal valid prefix and yields U+FFFD.
char32_t decode_one(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t lead = byte(i++);
  if (lead < 0x80) return lead;

  int needed = 0;
  char32_t cp = 0;
  // These bounds are narrowed for the second byte only: after 0xE0 and 0xF0 to shut out overlong
  // forms, after 0xED surrogates, after 0xF4 values above U+10FFFF.
  uint8_t lower = 0x80, upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
    needed = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
    needed = 3;
    cp = lead & 0x07;
  } else {
    // The index is already past this byte, so a caller's loop still moves on.
    return kReplacement;
  }
  for (int k = 0; k < needed; ++k) {
    if (i >= s.size()) return kReplacement;
    const uint8_t b = byte(i);
    // The byte that does not fit is left unread, as it may start the next character: E2 82 41
    // gives U+FFFD, then "A".
    if (b < lower || b > upper) return kReplacement;
    lower = 0x80;
    upper = 0xBF;
    // For E2 82 AC the value grows from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  return cp;
}

}  // namespace

void append_utf8(std::string& out, char32_t cp) {
  // Surrogates and values past U+10FFFF have no UTF-8 form.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+00E9 becomes C3 A9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string sanitize_utf8(std::string_view bytes) {
  std::string out;
  // Only a first guess: one bad byte turns into the three bytes of U+FFFD, so the output can
  // outgrow the input.
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) append_utf8(out, decode_one(bytes, i));
  return out;
}

std::u16string utf8_to_utf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const char32_t cp = decode_one(utf8, i);
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200 and gives D83D DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      // The low half is used up with the high one; read again, it would count as unpaired.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    append_utf8(out, cp);
  }
  return out;
}

// Gives the size utf8_to_utf16 would produce, U+FFFD included, without building the string.
size_t utf16_length(std::string_view utf8) {
  size_t units = 0;
  size_t i = 0;
  while (i < utf8.size()) units += decode_one(utf8, i) >= 0x10000 ? 2 : 1;
  return units;
}

namespace {


bool ascii_word(const unsigned char* p) {
  uint64_t word;
  // memcpy allows any alignment. The mask tests the top bit of each of the eight bytes, so byte
  // order does not matter.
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
  // The length is tested first, so a sequence cut off at the end is never read past it.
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
    // Eight ASCII bytes pass in one step. A word with a higher byte in it is walked singly up to
    // that byte.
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

// Valid text is moved out without a copy; only damaged text is rebuilt.
std::string to_valid_utf8(std::string text) { return is_valid_utf8(text) ? std::move(text) : sanitize_utf8(text); }

}  // namespace pelio::util
