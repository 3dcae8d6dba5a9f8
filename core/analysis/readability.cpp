#include "analysis/readability.hpp"

#include <algorithm>

#include "analysis/js_string.hpp"
#include "analysis/word_forms.hpp"

namespace pelio::analysis {
namespace {
constexpr size_t kSyllableTokenCap = 3000;
}

int countSentences(std::u16string_view text) {
  int runs = 0;
  bool inRun = false;
  for (char16_t c : text) {
    const bool terminator = c == u'.' || c == u'!' || c == u'?';
    if (terminator && !inRun) ++runs;
    inRun = terminator;
  }
  return std::max(runs, 1);
}

long estimateSyllables(const std::vector<std::string>& tokens) {
  const size_t counted = std::min(tokens.size(), kSyllableTokenCap);
  long sum = 0;
  for (size_t i = 0; i < counted; ++i) sum += countSyllables(tokens[i]);
  if (tokens.size() <= kSyllableTokenCap) return sum;
  const double scale = static_cast<double>(tokens.size()) / static_cast<double>(kSyllableTokenCap);
  return static_cast<long>(js::mathRound(static_cast<double>(sum) * scale));
}

Readability measureReadability(size_t tokens, int sentences, long syllables) {
  const double wordsPerSentence = static_cast<double>(tokens) / std::max(sentences, 1);
  const double syllablesPerWord = static_cast<double>(syllables) / static_cast<double>(std::max<size_t>(tokens, 1));
  const double grade = 0.39 * wordsPerSentence + 11.8 * syllablesPerWord - 15.59;
  const double ease = 206.835 - 1.015 * wordsPerSentence - 84.6 * syllablesPerWord;
  Readability result;
  result.fkGrade = std::max(0.0, js::roundTo(grade, 1));
  result.fleschEase = std::clamp(js::roundTo(ease, 1), 0.0, 100.0);
  return result;
}

}  // namespace pelio::analysis
