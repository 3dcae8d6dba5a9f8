/*
 * Gives the analysis JavaScript's string and number behaviour: lower-casing, white space, word
 * boundaries, case-insensitive comparison and rounding. ASCII input takes short paths, and ICU
 * handles the case mapping of other characters. The functions share no state and can be called in
 * any order.
 */
#include "analysis/js_string.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cmath>
#include <stdexcept>

#include "util/utf.hpp"

namespace pelio::analysis::js {
namespace {

bool isAscii(std::u16string_view text) {
  for (char16_t c : text)
    if (c >= 0x80) return false;
  return true;
}

std::u16string icuLower(std::u16string_view text) {
  static_assert(sizeof(UChar) == sizeof(char16_t));
  const auto* src = reinterpret_cast<const UChar*>(text.data());
  const auto srcLength = static_cast<int32_t>(text.size());
  // Lower-casing can lengthen text, so the buffer starts with some slack: 80 units get 80 + 10 +
  // 16 = 106.
  std::u16string out(text.size() + text.size() / 8 + 16, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToLower(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                        src, srcLength, "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      // On overflow ICU returns the length it needs, so the second attempt has exactly enough
      // room. The missing space for a terminator is only a warning, which U_FAILURE lets pass.
      out.assign(static_cast<size_t>(length), u'\0');
      continue;
    }
    if (U_FAILURE(status)) throw std::runtime_error(std::string("Lower-casing failed: ") + u_errorName(status));
    out.resize(static_cast<size_t>(length));
    return out;
  }
  throw std::runtime_error("Lower-casing failed");
}

// The Canonicalize step of a non-unicode case-insensitive regular expression:
// a unit maps to its upper case unless that is not a single unit or would
// carry a non-ASCII unit onto ASCII.
char16_t canonicalize(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  // Halves of surrogate pairs are not characters by themselves, so they compare only as
  // themselves.
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const UChar32 upper = u_toupper(c);
  // Keeps "ſ" (U+017F), whose upper case is "S", from matching an ASCII "s".
  if (upper > 0xFFFF || upper < 0x80) return c;
  return static_cast<char16_t>(upper);
}

}  // namespace

std::u16string toLowerCase(std::u16string_view text) {
  if (!isAscii(text)) return icuLower(text);
  std::u16string out(text);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return out;
}

std::string toLowerCase(std::string_view utf8) {
  bool ascii = true;
  // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass as
  // ASCII.
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (!ascii) return util::utf16_to_utf8(toLowerCase(util::utf8_to_utf16(utf8)));
  std::string out(utf8);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool isSpace(char16_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0xA0) return false;
  return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool isBoundary(std::u16string_view text, size_t pos) {
  // Positions outside the text count as non-word characters, so a word at the very start or end of
  // the text has a boundary there.
  const bool before = pos > 0 && pos <= text.size() && isWordChar(text[pos - 1]);
  const bool after = pos < text.size() && isWordChar(text[pos]);
  return before != after;
}

std::u16string_view trim(std::u16string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool equalIgnoringCase(char16_t a, char16_t b) { return a == b || canonicalize(a) == canonicalize(b); }

double mathRound(double value) {
  if (!std::isfinite(value)) return value;
  // Halves go up, not away from zero: -2.5 has floor -3 and a difference of 0.5, giving -2, where
  // std::round gives -3. Comparing the difference also avoids the rounding error of adding 0.5
  // first.
  double result = std::floor(value);
  if (value - result >= 0.5) result += 1.0;
  // Turns negative zero into plain zero.
  return result == 0.0 ? 0.0 : result;
}

double roundTo(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  // roundTo(-1.25, 1) rounds -12.5 to -12 and returns -1.2.
  const double result = mathRound(value * scale) / scale;
  return result == 0.0 ? 0.0 : result;
}

}  // namespace pelio::analysis::js
