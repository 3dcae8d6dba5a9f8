#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelio::net {

// Header names and values and the status text are byte strings: the web's
// Headers hold them as text whose every character is one byte
// (U+0000..U+00FF). These convert between those bytes and the UTF-8 text
// that crosses the bridge.

// Each byte becomes the character with that code (never fails).
std::string byte_string_to_text(std::string_view bytes);

// Each character becomes one byte; nothing when a character is above U+00FF.
std::optional<std::string> text_to_byte_string(std::string_view utf8);

}  // namespace pelio::net
