/*
 * Turns sentence, word and syllable counts into two reading scores. measureReadability takes only
 * totals, so the caller must derive all three from the same text.
 */
#include "analysis/readability.hpp"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>

#include "analysis/js_string.hpp"
#include "analysis/word_forms.hpp"

namespace pelio::analysis {
namespace {
constexpr size_t kSyllableTokenCap = 3000;
}

namespace {

bool isLetter(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  // A surrogate half cannot be looked up alone, so it passes as a letter.
  return U16_IS_SURROGATE(c) || u_isalpha(c);
}

}  // namespace

int countSentences(std::u16string_view text) {
  int sentences = 0;
  bool wordSinceEnd = false;
  for (char16_t c : text) {
    if (c == u'.' || c == u'!' || c == u'?') {
      // "Wait... what?" gives 2: the second and third dots find no letter since the last mark.
      if (wordSinceEnd) ++sentences;
      wordSinceEnd = false;
    } else if (isLetter(c)) {
      wordSinceEnd = true;
    }
  }
  return std::max(sentences, 1);
}

long estimateSyllables(const std::vector<std::string>& tokens) {
  const size_t counted = std::min(tokens.size(), kSyllableTokenCap);
  long sum = 0;
  for (size_t i = 0; i < counted; ++i) sum += countSyllables(tokens[i]);
  if (tokens.size() <= kSyllableTokenCap) return sum;
  // 6,000 tokens with 4,500 syllables in the first 3,000 give 4,500 * 2 = 9,000.
  const double scale = static_cast<double>(tokens.size()) / static_cast<double>(kSyllableTokenCap);
  return static_cast<long>(js::mathRound(static_cast<double>(sum) * scale));
}

Readability measureReadability(size_t tokens, int sentences, long syllables) {
  // 100 tokens, 5 sentences and 150 syllables give 20 words per sentence and 1.5 syllables per
  // word, hence grade 9.9 and ease 59.6.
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
