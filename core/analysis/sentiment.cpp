/*
 * Scores tokens by their balance of listed positive and negative words, and applies that to each
 * chapter's full text to build an arc.
 */
#include "analysis/sentiment.hpp"

#include "analysis/tokenizer.hpp"
#include "analysis/word_lists.hpp"
#include "util/utf.hpp"

namespace pelio::analysis {

double scoreSentiment(const std::vector<std::string>& tokens) {
  int positive = 0, negative = 0;
  for (const std::string& t : tokens) {
    // The tests are independent, so a word in both lists counts on both sides. 3 positive and 1
    // negative give 2 / 4 = 0.5.
    if (POSITIVE_WORDS.contains(t)) ++positive;
    if (NEGATIVE_WORDS.contains(t)) ++negative;
  }
  if (positive + negative == 0) return 0;
  return static_cast<double>(positive - negative) / (positive + negative);
}

std::vector<SentimentPoint> buildSentimentArc(const std::vector<ChapterText>& chapters) {
  std::vector<SentimentPoint> arc;
  arc.reserve(chapters.size());
  for (const ChapterText& chapter : chapters)
    arc.push_back({util::utf16_to_utf8(chapter.title), scoreSentiment(tokenize(chapter.text))});
  return arc;
}

}  // namespace pelio::analysis
