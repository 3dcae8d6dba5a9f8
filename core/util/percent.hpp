#pragma once
#include <string>
#include <string_view>

namespace pelio::util {

// Decodes %XX escapes into the bytes they name; malformed escapes stay as
// they are. The result is bytes, not necessarily valid UTF-8.
std::string percent_decode(std::string_view text);

// A path as a URL path: every byte outside A-Z a-z 0-9 - . _ ~ / is
// percent-encoded.
std::string percent_encode_path(std::string_view path);

}  // namespace pelio::util
