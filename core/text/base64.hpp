#pragma once
#include <string>
#include <string_view>

namespace pelio::text {

// Standard base64 with padding (RFC 4648), for data: URLs.
std::string base64_encode(std::string_view bytes);

}  // namespace pelio::text
