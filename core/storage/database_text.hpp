#pragma once
#include <string>
#include <string_view>

namespace pelio::storage {

// True when `text` is well-formed UTF-8 (no overlongs, surrogates or code
// points past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// Text read from the database, made safe to send as JSON: returned as is
// when it is valid UTF-8 (always, for what this program wrote), with each
// bad sequence replaced by U+FFFD otherwise.
std::string database_text(std::string text);

}  // namespace pelio::storage
