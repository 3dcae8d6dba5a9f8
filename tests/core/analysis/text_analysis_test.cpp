/*
 * Checks analyzeText as a whole, from the least text it accepts to a megabyte without punctuation.
 * Many inputs are built to end just before or after one of its limits: 50 units after trimming,
 * 40,000 for the measures, 30,000 for entities, 8,000 for each chapter and 30 chapters. Their
 * lengths are therefore part of the test, and changing a word in a repeated unit shifts the
 * expected figures.
 */
#include "analysis/text_analysis.hpp"

#include <gtest/gtest.h>

#include "analysis/tokenizer.hpp"
#include "util/utf.hpp"

namespace pelio::analysis {
namespace {

// Appends whole units until minLength is reached, so the result can be longer by up to one unit
// less one. The unit must not be empty, or the loop would not end.
std::u16string repeat(std::u16string_view unit, size_t minLength) {
  std::u16string out;
  while (out.size() < minLength) out += unit;
  return out;
}

// The rank counts from 1 and is left untouched when the lemma is missing. The returned pointer is
// into r and lasts only as long as r does.
const WordEntry* entryOf(const AnalysisResult& r, const std::string& lemma, size_t* rank = nullptr) {
  for (size_t i = 0; i < r.rankedWords.size(); ++i)
    if (r.rankedWords[i].lemma == lemma) {
      if (rank) *rank = i + 1;
      return &r.rankedWords[i];
    }
  return nullptr;
}

// The padding adds six units, so the first text is 55 long and still refused: the length is taken
// after trimming, and the no-break space is trimmed too.
TEST(TextAnalysis, NeedsFiftyCharactersAfterTrimming) {
  const std::u16string pad = u" \n\u00A0";
  EXPECT_FALSE(analyzeText(pad + std::u16string(49, u'x') + pad, {}).has_value());
  EXPECT_TRUE(analyzeText(pad + std::u16string(50, u'x') + pad, {}).has_value());
}

TEST(TextAnalysis, WorkedExampleFigures) {
  const auto r = analyzeText(u"The quiet river flows slowly. Children play beside it every summer.", {});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->totalTokens, 11u);
  EXPECT_EQ(r->uniqueWords, 11u);
  EXPECT_EQ(r->sentences, 2);
  EXPECT_EQ(r->avgSentLen, 6);  // 5.5 rounds up
  EXPECT_DOUBLE_EQ(r->ttr, 1.0);
  EXPECT_DOUBLE_EQ(r->ld, 0.636);  // 7 of 11 (the, play, it, every are function words)
  EXPECT_DOUBLE_EQ(r->fkGrade, 5.9);
  EXPECT_DOUBLE_EQ(r->fleschEase, 62.8);
  // All 11 words occur once, yet only the 7 that are not function words are counted.
  EXPECT_EQ(r->hapax, 7u);
  ASSERT_EQ(r->sentimentArc.size(), 1u);
  // Without chapters the arc has a single point for the whole text.
  EXPECT_EQ(r->sentimentArc[0].title, "Full text");
}

// 6,666 x 6 units plus "abcd" make exactly 40,000, so the cut falls inside "abcdefgh". The piece
// left over counts as a word, giving 6,667 tokens, but no terminator closes it, so the sentences
// stay at 6,666.
TEST(TextAnalysis, MeasuresTheFirst40000UnitsOnly) {
  std::u16string text = repeat(u"word. ", 39996) + u"abcd";
  ASSERT_EQ(text.size(), 40000u);
  text += u"efgh " + repeat(u"other words here! ", 160000);
  const auto r = analyzeText(text, {});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->totalTokens, 6667u);
  EXPECT_EQ(r->sentences, 6666);
  EXPECT_EQ(r->avgSentLen, 1);
  ASSERT_FALSE(r->topWords.empty());
  EXPECT_EQ(r->topWords[0].lemma, "word");
  EXPECT_NE(entryOf(*r, "abcd"), nullptr);
  EXPECT_EQ(entryOf(*r, "other"), nullptr);
  EXPECT_EQ(entryOf(*r, "abcdefgh"), nullptr);
}

// Repeats by count where repeat() goes by length, so sentence and name totals can be worked out
// exactly.
std::u16string times(std::u16string_view unit, size_t count) {
  std::u16string out;
  for (size_t i = 0; i < count; ++i) out += unit;
  return out;
}

TEST(TextAnalysis, WholeTextRunMeasuresPastTheSampleAndReportsItsStages) {
  // 1,000 sentences of 44 units, then "Gregor" is named only past the sample.
  const std::u16string opening = times(u"The quiet river flows slowly past the mill. ", 1000);
  const std::u16string text = opening + times(u"Gregor said nothing. Gregor said more. ", 100);

  const auto sample = analyzeText(text, {});
  ASSERT_TRUE(sample.has_value());
  EXPECT_TRUE(sample->sampled);
  EXPECT_EQ(sample->totalTokens, countTokens(std::u16string_view(text).substr(0, 40000)));
  for (const Entity& e : sample->entities) EXPECT_NE(e.name, "Gregor");

  std::vector<std::pair<int, int>> stages;
  const auto whole = analyzeText(text, {}, {true, [&](int done, int total) { stages.emplace_back(done, total); }});
  ASSERT_TRUE(whole.has_value());
  EXPECT_FALSE(whole->sampled);
  EXPECT_EQ(whole->totalTokens, countTokens(text));
  // 1,000 sentences from the opening and 2 x 100 about Gregor.
  EXPECT_EQ(whole->sentences, 1200);
  // The whole text's type-token ratio counts all of it: 11 distinct lemmas in
  // 8,600, where the sample's first 2,000 lemmas hold 7.
  EXPECT_EQ(whole->uniqueWords, 11u);
  // 11 / 8,600 = 0.0013 rounds to 0.001, while the sample has 7 / 2,000 = 0.0035.
  EXPECT_DOUBLE_EQ(whole->ttr, 0.001);
  EXPECT_GT(sample->ttr, 0.003);
  ASSERT_FALSE(whole->entities.empty());
  EXPECT_EQ(whole->entities[0].name, "Gregor");
  EXPECT_EQ(whole->entities[0].count, 200);
  ASSERT_EQ(stages.size(), 5u);
  for (size_t i = 0; i < stages.size(); ++i) EXPECT_EQ(stages[i], std::make_pair(static_cast<int>(i) + 1, 5));

  // A text within the sample is never called sampled.
  EXPECT_FALSE(analyzeText(opening.substr(0, 40000), {})->sampled);
}

// The majority decides, not the mere presence of a script: the first unit has 8 Hebrew letters to
// 4 Latin ones, the second has 4 Hebrew letters among far more Latin ones.
TEST(TextAnalysis, TellsWhenMostLettersAreNotLatin) {
  const auto hebrew = analyzeText(repeat(u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD, PDF v2. ", 200), {});
  const auto english = analyzeText(repeat(u"Caf\u00E9 society met in \u05E9\u05DC\u05D5\u05DD street. ", 200), {});
  ASSERT_TRUE(hebrew && english);
  EXPECT_TRUE(hebrew->mostlyNonLatin);
  EXPECT_FALSE(english->mostlyNonLatin);
}

TEST(TextAnalysis, CapsCountUtf16UnitsWithAstralCharacters) {
  // 19,990 emoji are 39,980 units; the cut at 40,000 falls inside "delta".
  const std::u16string text = repeat(u"\U0001F600", 39980) + u" alpha beta gamma delta epsilon";
  const auto r = analyzeText(text, {});
  ASSERT_TRUE(r.has_value());
  // The 20 units left after the emoji hold " alpha beta gamma de". If the limit counted whole
  // characters instead of units, all five words would fit.
  EXPECT_EQ(r->totalTokens, 4u);
  EXPECT_NE(entryOf(*r, "de"), nullptr);
  EXPECT_EQ(entryOf(*r, "delta"), nullptr);

  // Entities read 30,000 units: the second "Mr Darcy" is cut to "Mr D".
  const auto names = analyzeText(repeat(u"\U0001F600", 29980) + u" Mr Darcy came. Mr Darcy went.", {});
  ASSERT_TRUE(names.has_value());
  EXPECT_TRUE(names->entities.empty());
  // Starting 20 units earlier, both sentences end at 29,990, inside the limit, and Darcy is seen
  // the two times he needs.
  EXPECT_FALSE(analyzeText(repeat(u"\U0001F600", 29960) + u" Mr Darcy came. Mr Darcy went.", {})->entities.empty());
}

// "walked", "walking" and "walks" share one lemma, so "walk" counts 3 and outranks "beta" although
// it comes last; "zeta", also 3, was seen first.
TEST(TextAnalysis, RanksByCountThenFirstAppearance) {
  const auto r = analyzeText(u"zeta beta alpha beta alpha gamma zeta delta gamma zeta omega walked walking walks", {});
  ASSERT_TRUE(r.has_value());
  const std::pair<const char*, size_t> ranks[] = {{"zeta", 1}, {"walk", 2}, {"beta", 3},  {"alpha", 4},
                                                  {"gamma", 5}, {"delta", 6}, {"omega", 7}};
  for (const auto& [lemma, expected] : ranks) {
    size_t rank = 0;
    ASSERT_NE(entryOf(*r, lemma, &rank), nullptr) << lemma;
    EXPECT_EQ(rank, expected) << lemma;
  }
  EXPECT_EQ(entryOf(*r, "walk")->pos, PartOfSpeech::Verb);  // part of speech of "walked"
  EXPECT_EQ(entryOf(*r, "walk")->count, 3);
}

TEST(TextAnalysis, ChapterMeasuresAndArcCoverTheFirst30Chapters) {
  std::vector<ChapterText> chapters;
  for (int i = 0; i < 35; ++i) {
    const std::u16string title = u"Chapter " + util::utf8_to_utf16(std::to_string(i + 1));
    chapters.push_back({title, i % 10 == 3 ? u"" : repeat(u"aa joy ", 10000)});
  }
  const std::u16string full = repeat(u"Some text for the whole book. ", 200);
  const auto r = analyzeText(full, chapters);
  ASSERT_TRUE(r.has_value());
  // Four of the 35 chapters are empty, which leaves 31 with text. Empty ones use up no place here,
  // whereas the arc below takes the first 30 as they come and gives an empty chapter a score of 0.
  ASSERT_EQ(r->chapterNLP.size(), 30u);
  EXPECT_EQ(r->chapterNLP[3].title, "Chapter 5");  // chapter 4 has no text
  // 1,142 full units of 7 make 7,994, and the 6 units left still hold both words: 2 x 1,143 =
  // 2,286.
  EXPECT_EQ(r->chapterNLP[0].words, 2286u);         // tokens of the first 8,000 units
  EXPECT_DOUBLE_EQ(r->chapterNLP[0].ttr, 0.002);    // 2 distinct of 1,000 lemmas
  ASSERT_EQ(r->sentimentArc.size(), 30u);
  EXPECT_EQ(r->sentimentArc[3].title, "Chapter 4");
  EXPECT_DOUBLE_EQ(r->sentimentArc[3].score, 0.0);
  EXPECT_DOUBLE_EQ(r->sentimentArc[0].score, 1.0);
}

TEST(TextAnalysis, KeywordSeriesCountLemmasPerMeasuredChapter) {
  const std::u16string full = repeat(u"river rivers stone. ", 400);
  const std::vector<ChapterText> chapters = {
      {u"A", u"river rivers river stone"}, {u"B", u""}, {u"C", u"stones"}};
  const auto r = analyzeText(full, chapters);
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->topWords.size(), 2u);
  EXPECT_EQ(r->topWords[0].lemma, "river");
  // Rows follow topWords and columns the chapters with text, so B has no column: "river" is 3 in A
  // and 0 in C, "stone" 1 in each.
  EXPECT_EQ(r->keywordSeries, (std::vector<std::vector<int>>{{3, 0}, {1, 1}}));
}

TEST(TextAnalysis, BadInputFinishesWithZeroCounts) {
  std::string junk;
  // The unsigned product wraps around and its top byte is kept, which gives the same scattered
  // bytes on every run, much of it not valid UTF-8.
  for (int i = 0; i < 100000; ++i) junk.push_back(static_cast<char>((i * 2654435761u) >> 24));
  const std::u16string inputs[] = {
      util::utf8_to_utf16(junk),
      repeat(u"1234 5678 ... !!! ??? -- ", 5000),
      repeat(u"\u041C\u043E\u0441\u043A\u0432\u0430 \u03B1\u03B8\u03AE\u03BD\u03B1 \u5317\u4EAC. ", 3000),
  };
  for (const std::u16string& text : inputs) {
    const auto r = analyzeText(text, {});
    ASSERT_TRUE(r.has_value());
    for (const Entity& e : r->entities) EXPECT_FALSE(e.name.empty());
    for (const WordEntry& w : r->rankedWords) EXPECT_FALSE(w.lemma.empty());
  }
  const auto digits = analyzeText(inputs[1], {});
  EXPECT_EQ(digits->totalTokens, 0u);  // numbers and dashes are no words
  // No terminator here closes a word, but the count never falls below one, so the average sentence
  // length has a divisor.
  EXPECT_EQ(digits->sentences, 1);
  const auto foreign = analyzeText(inputs[2], {});
  EXPECT_EQ(foreign->totalTokens, 0u);
  EXPECT_EQ(foreign->uniqueWords, 0u);
  EXPECT_TRUE(foreign->topWords.empty());
  EXPECT_TRUE(foreign->entities.empty());
  EXPECT_TRUE(foreign->themes.empty());
  EXPECT_TRUE(foreign->focusAreas.empty());
  EXPECT_TRUE(foreign->nounPhrases.empty());
  EXPECT_DOUBLE_EQ(foreign->ttr, 0.0);
  EXPECT_DOUBLE_EQ(foreign->fkGrade, 0.0);
}

TEST(TextAnalysis, OneMegabyteSentenceWithoutPunctuation) {
  const std::u16string text = repeat(u"Alpha Beta said Gamma in Delta Epsilon Company lorem ipsum dolor ", 1'000'000);
  const auto r = analyzeText(text, {});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->sentences, 1);
  EXPECT_EQ(static_cast<size_t>(r->avgSentLen), r->totalTokens);
  EXPECT_FALSE(r->entities.empty());
  // countTokens reads the entire text, not just the sample. The unit has 65 units and 11 words,
  // and since repeat() adds only whole units, the division is exact.
  EXPECT_EQ(countTokens(text), 11 * (text.size() / 65));
}

}  // namespace
}  // namespace pelio::analysis
