#pragma once
#include <string_view>

namespace pelio::analysis {

// True when more than half of the text's letters belong to a script other
// than Latin (Hebrew, Arabic, Cyrillic, kana, ideographs, ...). The analysis'
// word lists are English, so for such a text its measures say little.
bool mostlyNonLatin(std::u16string_view text);

}  // namespace pelio::analysis
