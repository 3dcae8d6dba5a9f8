/*
 * Checks theme scoring, focus areas, sentiment and noun phrases against short texts whose counts
 * can be worked out by hand. Text goes through the tokenizer first, because the analysis functions
 * take tokens, not raw text; the sentiment arc alone is given raw chapters. Themes and noun
 * phrases also need a lemma for each token.
 */
#include <gtest/gtest.h>

#include "analysis/noun_phrases.hpp"
#include "analysis/sentiment.hpp"
#include "analysis/themes.hpp"
#include "analysis/tokenizer.hpp"
#include "analysis/word_forms.hpp"

namespace pelio::analysis {
namespace {

// Parallel lists: lemmas[i] is the base form of tokens[i], so both must keep the same length and
// order.
struct Words {
  std::vector<std::string> tokens, lemmas;
};

Words wordsOf(std::u16string_view text) {
  Words w{tokenize(text), {}};
  for (const std::string& t : w.tokens) w.lemmas.push_back(lemmatize(t));
  return w;
}

// Love gets 3 from two "love" and one "heart", and the top score sets the scale: 3/3 = 1.0, while
// Time gets 2/3.
TEST(Themes, ScoreDropAndStrength) {
  // "years" lemmatizes to "year", so the seed is counted among the tokens.
  const Words w = wordsOf(u"love love heart war years years");
  const auto themes = extractThemes(w.tokens, w.lemmas);
  ASSERT_EQ(themes.size(), 2u);  // War & Conflict scores 1 and is dropped
  EXPECT_EQ(themes[0].theme, "Love & Desire");
  EXPECT_EQ(themes[0].score, 3);
  EXPECT_DOUBLE_EQ(themes[0].strength, 1.0);
  ASSERT_EQ(themes[0].words.size(), 2u);
  EXPECT_EQ(themes[0].words[0].word, "love");
  EXPECT_EQ(themes[0].words[0].count, 2);
  EXPECT_EQ(themes[1].theme, "Time & Memory");
  EXPECT_DOUBLE_EQ(themes[1].strength, 2.0 / 3.0);
}

TEST(Themes, SharedSeedsTiesAndWordCap) {
  const Words w = wordsOf(u"blood blood power authority control rule govern command leader");
  const auto themes = extractThemes(w.tokens, w.lemmas);
  ASSERT_EQ(themes.size(), 3u);
  EXPECT_EQ(themes[0].theme, "Power & Authority");
  ASSERT_EQ(themes[0].words.size(), 6u);
  EXPECT_EQ(themes[0].words[5].word, "command");  // ties keep table order; "leader" is cut
  EXPECT_EQ(themes[1].theme, "War & Conflict");    // blood counts for both, table order
  EXPECT_EQ(themes[2].theme, "Family & Kinship");
  EXPECT_TRUE(extractThemes({}, {}).empty());
}

// The percentages fit counts of 2, 2, 1 and 1 over their sum of 6, not over the five tokens: 2/6
// rounds to 33 and 1/6 to 17.
TEST(FocusAreas, PercentagesOfAllCountsInTableOrderForTies) {
  const auto areas = extractFocusAreas(tokenize(u"said said house ran nothing"));
  ASSERT_EQ(areas.size(), 4u);
  const std::pair<const char*, int> expected[] = {{"characters", 33}, {"dialogue", 33}, {"setting", 17}, {"action", 17}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(areas[i].domain, expected[i].first);
    EXPECT_EQ(areas[i].pct, expected[i].second);
  }
  EXPECT_EQ(areas[0].count, 2);
  EXPECT_EQ(areas[0].color, "var(--rose)");
  EXPECT_TRUE(extractFocusAreas(tokenize(u"nothing here matches")).empty());
}

TEST(Sentiment, ScoresAndArc) {
  EXPECT_DOUBLE_EQ(scoreSentiment(tokenize(u"good bad happy")), 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(scoreSentiment(tokenize(u"war death")), -1.0);
  EXPECT_DOUBLE_EQ(scoreSentiment(tokenize(u"neutral words")), 0.0);
  // "joy and hope" scores a full 1.0 although "and" carries no sentiment, so neutral words do not
  // dilute the score. The empty chapter must give 0 and not divide by zero.
  const auto arc = buildSentimentArc({{u"One", u"joy and hope"}, {u"Two \U0001F600", u""}});
  ASSERT_EQ(arc.size(), 2u);
  EXPECT_EQ(arc[0].title, "One");
  EXPECT_DOUBLE_EQ(arc[0].score, 1.0);
  EXPECT_EQ(arc[1].title, "Two \xF0\x9F\x98\x80");
  EXPECT_DOUBLE_EQ(arc[1].score, 0.0);
}

// "ox cart" and "good men" also occur twice but must not be listed, so repetition alone does not
// make a phrase.
TEST(NounPhrases, PairsAndOfTriplesSeenTwice) {
  const Words w = wordsOf(
      u"The dark forest was near. A dark forest again. The rule of law holds. The rule of law fails. "
      u"An ox cart, an ox cart. Good men, good men.");
  const auto phrases = extractNounPhrases(w.tokens, w.lemmas, 30);
  ASSERT_EQ(phrases.size(), 2u);
  EXPECT_EQ(phrases[0].phrase, "dark forest");
  EXPECT_EQ(phrases[0].count, 2);
  EXPECT_EQ(phrases[1].phrase, "rule of law");
  EXPECT_EQ(extractNounPhrases(w.tokens, w.lemmas, 1).size(), 1u);
  EXPECT_TRUE(extractNounPhrases({}, {}, 30).empty());
}

}  // namespace
}  // namespace pelio::analysis
