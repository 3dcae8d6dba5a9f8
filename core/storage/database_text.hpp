#pragma once
#include <string>
#include <string_view>

namespace pelio::storage {

// Text read from the database, made safe to send as JSON: returned as is
// when it is valid UTF-8 (always, for what this program wrote), with each
// bad sequence replaced by U+FFFD otherwise.
std::string database_text(std::string text);

}  // namespace pelio::storage
