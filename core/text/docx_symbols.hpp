#pragma once
#include <string>
#include <string_view>

namespace pelio::text {

// The text of a Word symbol (w:sym): its character code (w:char, hex) in
// its font (w:font). Symbol and Wingdings codes, which Word writes as
// private-use code points F020–F0FF or as plain bytes, become the Unicode
// characters those fonts draw; a code in another font is taken as Unicode.
// Empty when the character has no Unicode counterpart or the code is not a
// number.
std::string docx_symbol_text(std::string_view font, std::string_view char_code);

}  // namespace pelio::text
