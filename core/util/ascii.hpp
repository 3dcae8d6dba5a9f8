#pragma once
#include <string>
#include <string_view>

namespace pelio::util {

// Lower-cases ASCII letters only; every other byte (UTF-8 included) is kept.
std::string ascii_lower(std::string_view text);

// Equal when the texts differ at most in the case of ASCII letters.
bool ascii_iequals(std::string_view a, std::string_view b);

}  // namespace pelio::util
