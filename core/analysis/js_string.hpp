#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The string semantics the page's JavaScript would apply, so that every count
// and every cap agrees with what the browser sees: texts are UTF-16, lengths
// are code units, `\s`, `\b` and toLowerCase behave as in the web view.
namespace pelio::analysis::js {

// toLowerCase: full Unicode default case mapping (ICU's root locale, as the
// web view's JavaScript engine uses), including 'İ' -> "i̇" and final sigma.
std::u16string toLowerCase(std::u16string_view text);
std::string toLowerCase(std::string_view utf8);

// A member of JavaScript's `\s` class (the same set String.prototype.trim drops).
bool isSpace(char16_t c);
// A member of `\w`: ASCII letters, digits and underscore. `\b` lies between a
// `\w` character and anything else (or either end of the text).
constexpr bool isWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}
bool isBoundary(std::u16string_view text, size_t pos);

std::u16string_view trim(std::u16string_view text);

// Case-insensitive equality of two code units the way a non-unicode `/i`
// regular expression compares them.
bool equalIgnoringCase(char16_t a, char16_t b);

// Math.round: halves go up (towards +infinity); -0 is returned as 0.
double mathRound(double value);
// Math.round(value * 10^decimals) / 10^decimals.
double roundTo(double value, int decimals);

// String.prototype.slice(0, units) by code units.
inline std::u16string_view prefix(std::u16string_view text, size_t units) {
  return text.substr(0, units < text.size() ? units : text.size());
}

}  // namespace pelio::analysis::js
