#pragma once
#include <string>
#include <string_view>

namespace pelio::text {

// Appends `text` with &, < and > as character references, and " too inside
// an attribute value; characters a parser would not read back as written
// (controls, CR, noncharacters) become numeric references.
void append_html_escaped(std::string& out, std::string_view text, bool in_attribute = true);

}  // namespace pelio::text
