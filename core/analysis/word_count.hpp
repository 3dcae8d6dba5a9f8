#pragma once
#include <cstddef>
#include <string_view>

namespace pelio::analysis {

// The number of words a reader would count in a document of any script:
// words are the segments between Unicode word boundaries (ICU's break
// iterator) that hold letters, kana or ideographs; Chinese and Japanese are
// split by ICU's dictionary. Runs of plain ASCII are counted by the analysis
// tokenizer instead, so an English text counts exactly as the analysis does
// (single letters, numbers and hyphenated compounds as it counts them).
size_t countWords(std::u16string_view text);

}  // namespace pelio::analysis
