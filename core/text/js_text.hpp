#pragma once
#include <cstddef>
#include <string_view>

// Character classes as the page's JavaScript sees them, on UTF-16 code
// units, so that every offset and length computed in core matches the
// string indices of the same text in the page.
namespace pelio::text {

// JavaScript's \s: ASCII white space, no-break spaces, the Unicode space
// separators, line and paragraph separators and the byte-order mark.
constexpr bool is_js_space(char16_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0xA0) return false;
  return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// What ends a line for JavaScript's `.`, `^` and `$`.
constexpr bool is_line_terminator(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }

// JavaScript's \w: ASCII letters, digits and underscore.
constexpr bool is_word_char(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

constexpr bool is_ascii_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr bool is_ascii_upper(char16_t c) { return c >= u'A' && c <= u'Z'; }

// String.prototype.trim.
std::u16string_view trim_js(std::u16string_view text);

// The first `max_units` code units, shortened by one when the cut would
// split a surrogate pair.
std::u16string_view cut_units(std::u16string_view text, size_t max_units);

}  // namespace pelio::text
