#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace pelio::util {

// UTF-8 decoding that never fails: each invalid or truncated sequence becomes
// U+FFFD, the way a browser's TextDecoder does it (maximal subparts).
std::string sanitize_utf8(std::string_view bytes);

// True when `text` is well-formed UTF-8 (no overlongs, surrogates or code
// points past U+10FFFF): exactly when sanitize_utf8 would leave it unchanged.
bool is_valid_utf8(std::string_view text);

// `text` itself when it is valid UTF-8 (no copy), else sanitize_utf8(text).
std::string to_valid_utf8(std::string text);

// UTF-8 <-> UTF-16. Offsets that cross the bridge count UTF-16 code units
// (JavaScript string indices); these convert between the two worlds.
std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view utf16);

// Appends one code point as UTF-8; surrogates and values past U+10FFFF
// become U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

// Number of UTF-16 code units the (valid) UTF-8 text occupies.
size_t utf16_length(std::string_view utf8);

}  // namespace pelio::util
