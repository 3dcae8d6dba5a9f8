#include "analysis/readability.hpp"

#include <gtest/gtest.h>

#include "analysis/tokenizer.hpp"

namespace pelio::analysis {
namespace {

TEST(CountSentences, CountsRunsOfTerminatorsThatCloseWordsAtLeastOne) {
  const std::pair<std::u16string, int> cases[] = {
      {u"", 1}, {u"No punctuation", 1}, {u"Hi.", 1}, {u"Wait... what?!", 2}, {u"A. B! C?", 3}, {u"...", 1},
      // A contents page's dot leaders and numbers end no sentence.
      {u"1 Introduction . . . . . . . . 1\n2.1 ASN.1 syntax. . . . . . . 2\n", 3},
      {u"Pi is 3.14. E is 2.71!", 2},
      {u"\u0414\u0430. \u041D\u0435\u0442?", 2},  // letters of any script
  };
  for (const auto& [text, count] : cases) EXPECT_EQ(countSentences(text), count);
}

TEST(Readability, WorkedExample) {
  // 11 tokens, 2 sentences; syllables by word: the 1, quiet 1 ("uie" is one
  // group), river 2, flows 1, slowly 2, children 2, play 1, beside 2, it 1,
  // every 3, summer 2 = 18.
  const std::u16string text = u"The quiet river flows slowly. Children play beside it every summer.";
  const auto tokens = tokenize(text);
  ASSERT_EQ(tokens.size(), 11u);
  EXPECT_EQ(estimateSyllables(tokens), 18);
  // grade = 0.39 * 5.5 + 11.8 * 18/11 - 15.59 = 5.864; ease = 206.835 - 1.015 * 5.5 - 84.6 * 18/11 = 62.816
  const Readability r = measureReadability(tokens.size(), countSentences(text), 18);
  EXPECT_DOUBLE_EQ(r.fkGrade, 5.9);
  EXPECT_DOUBLE_EQ(r.fleschEase, 62.8);
}

TEST(Readability, ClampsAndScalesLongSamples) {
  EXPECT_DOUBLE_EQ(measureReadability(0, 1, 0).fkGrade, 0.0);
  EXPECT_DOUBLE_EQ(measureReadability(0, 1, 0).fleschEase, 100.0);
  EXPECT_DOUBLE_EQ(measureReadability(10, 1, 60).fleschEase, 0.0);
  // 3,001 one-syllable tokens: 3,000 counted, scaled by 3001/3000 and rounded.
  const std::vector<std::string> many(3001, "cat");
  EXPECT_EQ(estimateSyllables(many), 3001);
  // 4,500 tokens: the first 3,000 (two syllables each) scaled by 1.5 -> 9,000.
  std::vector<std::string> mixed(3000, "river");
  mixed.resize(4500, "cat");
  EXPECT_EQ(estimateSyllables(mixed), 9000);
}

}  // namespace
}  // namespace pelio::analysis
