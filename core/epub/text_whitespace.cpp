/*
 * Collapses and trims white space directly on UTF-8 bytes, with one shared test that recognises a
 * blank and tells its length.
 */
#include "epub/text_whitespace.hpp"

namespace pelio::epub {
namespace {

// Length in bytes of the white-space character starting at `i`, 0 if none.
size_t whitespace_at(std::string_view s, size_t i) {
  // Reading past the end yields 0, so a sequence cut off at the end of the input matches no
  // pattern.
  const auto byte = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  const unsigned char c = byte(i);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c == 0xC2 && byte(i + 1) == 0xA0) return 2;  // U+00A0
  if (c == 0xE1 && byte(i + 1) == 0x9A && byte(i + 2) == 0x80) return 3;  // U+1680
  if (c == 0xE2 && byte(i + 1) == 0x80) {
    const unsigned char d = byte(i + 2);
    if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;  // U+2000–200A, 2028, 2029, 202F
  }
  if (c == 0xE2 && byte(i + 1) == 0x81 && byte(i + 2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && byte(i + 1) == 0x80 && byte(i + 2) == 0x80) return 3;  // U+3000
  if (c == 0xEF && byte(i + 1) == 0xBB && byte(i + 2) == 0xBF) return 3;  // U+FEFF
  return 0;
}

}  // namespace

std::string collapse_whitespace(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  bool pending_blank = false;
  for (size_t i = 0; i < utf8.size();) {
    if (const size_t n = whitespace_at(utf8, i)) {
      // A blank is only noted here and written before the next character, so a trailing run is
      // never written; a leading run is dropped because `out` is still empty.
      pending_blank = !out.empty();
      i += n;
      continue;
    }
    if (pending_blank) out += ' ';
    pending_blank = false;
    out += utf8[i++];
  }
  return out;
}

std::string_view trim_whitespace(std::string_view utf8) {
  size_t begin = 0;
  while (begin < utf8.size()) {
    const size_t n = whitespace_at(utf8, begin);
    if (!n) break;
    begin += n;
  }
  size_t end = begin;  // one past the last non-blank character
  // Scans forward, since blanks vary in length. Stepping one byte through other characters is
  // harmless: UTF-8 continuation bytes never equal the first byte of a blank.
  for (size_t i = begin; i < utf8.size();) {
    const size_t n = whitespace_at(utf8, i);
    i += n ? n : 1;
    if (!n) end = i;
  }
  // For all-blank input, begin and end both equal the size and the view is empty. The view points
  // into the caller's bytes.
  return utf8.substr(begin, end - begin);
}

}  // namespace pelio::epub
