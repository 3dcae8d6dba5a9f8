#pragma once
#include <string>
#include <string_view>

namespace pelio::text {

// Decodes a text file's bytes to valid UTF-8. A UTF-8 byte-order mark is
// dropped; a UTF-16 (LE or BE) byte-order mark switches to UTF-16 decoding.
// Invalid sequences (and unpaired surrogates) become U+FFFD; never fails.
std::string decode_text_bytes(std::string_view bytes);

// True when the text holds nothing but white space (or nothing at all).
bool is_blank(std::string_view utf8);

}  // namespace pelio::text
