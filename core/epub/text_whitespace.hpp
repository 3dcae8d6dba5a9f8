#pragma once
#include <string>
#include <string_view>

namespace pelio::epub {

// Collapses every run of white space to one blank and trims both ends.
// White space is what JavaScript's \s matches (ASCII blanks, no-break
// space, the Unicode space separators, line and paragraph separators and
// the byte-order mark), so lengths agree with the page's own text handling.
std::string collapse_whitespace(std::string_view utf8);

// Trims the same white space from both ends.
std::string_view trim_whitespace(std::string_view utf8);

}  // namespace pelio::epub
