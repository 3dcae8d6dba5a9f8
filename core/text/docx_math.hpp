#pragma once
#include <pugixml.hpp>

#include <string>

namespace pelio::text {

// An Office Math (m:oMath) element as linear text: every m:t in reading
// order, with fractions as a/b, scripts as x^2 and x_i, radicals as √(x)
// and delimiters with their characters, so no symbol of the equation is lost.
std::string omml_linear_text(const pugi::xml_node& math);

}  // namespace pelio::text
