/*
 * Checks whole-word search, the concordance and entity mentions, all of which report places in the
 * text. Positions are offsets in UTF-16 units into the full text, while concordance marks count
 * from the start of their own sentence. The expected numbers follow from the lengths of the sample
 * sentences, so editing a sample shifts them.
 */
#include "analysis/word_tools.hpp"

#include <gtest/gtest.h>

#include "util/utf.hpp"

namespace pelio::analysis {
namespace {

// Turns the half-open ranges back into text, so tests can compare the words found with their
// original case.
std::vector<std::u16string> matched(std::u16string_view text, const std::vector<std::u16string>& words) {
  std::vector<std::u16string> out;
  for (const TextRange& r : findWholeWords(text, words)) out.emplace_back(text.substr(r.begin, r.end - r.begin));
  return out;
}

TEST(WholeWords, CaseInsensitiveAsciiBoundariesAlternativesInOrder) {
  EXPECT_EQ(matched(u"Run, running; RUN! rerun run_x Runs", {u"running", u"run"}),
            (std::vector<std::u16string>{u"Run", u"running", u"RUN"}));
  EXPECT_TRUE(matched(u"\u017Fun", {u"sun"}).empty());              // long s is not s
  EXPECT_EQ(matched(u"caf\u00E9 cafe", {u"caf"}).size(), 1u);         // é is no word character
  EXPECT_EQ(matched(u"don't Don't", {u"don't"}).size(), 2u);
  // The emoji takes two units and the space one, so "cat" starts at 3.
  EXPECT_EQ(wordOccurrences(u"\U0001F600 cat Cat.", u"cat"), (std::vector<size_t>{3, 7}));
}

TEST(Concordance, MatchesWordOrLemmaPerSentenceAndCaps) {
  std::u16string text = u"I run. ";  // too short to be listed
  for (int i = 0; i < 150; ++i) text += u"The dog was running fast! ";
  text += u"They Run away quickly? A tiny line without the word.";
  const Concordance c = buildConcordance(text, u"Running!");
  EXPECT_EQ(c.word, "running");
  EXPECT_EQ(c.lemma, "run");
  // The 150 repeated sentences plus "They Run away quickly?" make 151. The total goes on counting
  // after the list of lines stops at 100.
  EXPECT_EQ(c.total, 151u);
  ASSERT_EQ(c.lines.size(), 100u);
  EXPECT_EQ(c.lines[0].text, u"The dog was running fast!");
  EXPECT_EQ(c.lines[0].pos, 7u);
  EXPECT_EQ(c.lines[1].pos, 7u + 26u);  // a repeated sentence keeps its own place
  ASSERT_EQ(c.lines[0].marks.size(), 1u);
  EXPECT_EQ(c.lines[0].marks[0].begin, 12u);
  EXPECT_EQ(c.lines[0].marks[0].end, 19u);
  EXPECT_EQ(buildConcordance(text, u"123").total, 0u);
}

TEST(EntityMentions, TerminatedSentencesAndCompanions) {
  const std::u16string text =
      u"Elizabeth met Darcy. Darcy smiled. Jane waited! ELIZABETH and Jane laughed, with Darcy? trailing Elizabeth";
  // Companions are counted by shared sentences: Darcy appears with Elizabeth in the first and the
  // last, Jane only in the last. Kitty, with no shared sentence, and Elizabeth herself are left
  // out.
  const auto m = findEntityMentions(text, u"elizabeth", {u"Darcy", u"Elizabeth", u"Jane", u"Kitty"});
  EXPECT_EQ(m.name, "Elizabeth");
  ASSERT_EQ(m.mentions.size(), 2u);
  EXPECT_EQ(m.mentions[1].text, u"ELIZABETH and Jane laughed, with Darcy?");
  EXPECT_EQ(m.mentions[1].pos, 48u);
  ASSERT_EQ(m.companions.size(), 2u);
  EXPECT_EQ(m.companions[0].name, "Darcy");
  EXPECT_EQ(m.companions[0].count, 2);
  EXPECT_EQ(m.companions[1].name, "Jane");
  EXPECT_EQ(m.companions[1].count, 1);

  const auto standalone = findEntityMentions(text, u"Jane", {});
  EXPECT_EQ(standalone.mentions.size(), 2u);
  EXPECT_TRUE(standalone.companions.empty());
}

TEST(WordTools, LongTextWithoutTerminators) {
  std::u16string text;
  while (text.size() < 1'000'000) text += u"alpha beta gamma ";
  // The text is one sentence without an end mark. The concordance accepts it and counts it once
  // despite its many matches, whereas entity mentions require a terminator and find nothing.
  EXPECT_EQ(buildConcordance(text, u"beta").total, 1u);
  EXPECT_TRUE(findEntityMentions(text, u"beta", {}).mentions.empty());
  EXPECT_EQ(wordOccurrences(text, u"gamma").size(), text.size() / 17);
}

}  // namespace
}  // namespace pelio::analysis
