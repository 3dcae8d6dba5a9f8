#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pelio::analysis {

// Runs of ".", "!" and "?" that close a stretch holding a letter; at least
// 1. Dot leaders (". . . . 12") and stray dots after numbers or other dots
// end no sentence.
int countSentences(std::u16string_view text);

// Syllables of the tokens: summed over the first 3,000 and, for a longer
// list, scaled up to the whole list and rounded.
long estimateSyllables(const std::vector<std::string>& tokens);

struct Readability {
  double fkGrade = 0;     // Flesch-Kincaid grade, one decimal, not below 0
  double fleschEase = 0;  // Flesch reading ease, one decimal, within 0...100
};
Readability measureReadability(size_t tokens, int sentences, long syllables);

}  // namespace pelio::analysis
