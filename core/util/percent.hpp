#pragma once
#include <string>
#include <string_view>

namespace pelio::util {

// Decodes %XX escapes into the bytes they name; malformed escapes stay as
// they are. The result is bytes, not necessarily valid UTF-8.
std::string percent_decode(std::string_view text);

}  // namespace pelio::util
