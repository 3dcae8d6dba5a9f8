/*
 * Pins the word tables and the rule-based functions built around word forms: lemmas, parts of
 * speech and syllable counts. The rules are heuristics, so several expected values are not real
 * English words; they record what the rules yield, and a change in rule order shows up here.
 */
#include "analysis/word_forms.hpp"

#include <gtest/gtest.h>

#include "analysis/word_lists.hpp"

namespace pelio::analysis {
namespace {

// An entry added or lost by accident changes a size, so a deliberate edit to a table must update
// its number here too.
TEST(WordLists, HaveTheirDocumentedSizes) {
  EXPECT_EQ(STOPWORDS.size(), 167u);
  EXPECT_EQ(IRREGULAR_FORMS.size(), 32u);
  EXPECT_EQ(PERSON_TITLES.size(), 41u);
  EXPECT_EQ(ORGANISATION_WORDS.size(), 38u);
  EXPECT_EQ(PLACE_WORDS.size(), 25u);
  EXPECT_EQ(KNOWN_PLACES.size(), 41u);
  EXPECT_EQ(COMMON_WORDS.size(), 106u);
  EXPECT_EQ(POSITIVE_WORDS.size(), 33u);
  EXPECT_EQ(NEGATIVE_WORDS.size(), 30u);
  EXPECT_EQ(THEME_SEEDS.size(), 14u);
  EXPECT_EQ(FOCUS_DOMAINS.size(), 7u);
}

// Endings are cut without regard to meaning. "stopped" loses "ed" and then one of the doubled
// letters, giving "stop"; "seeing" goes the same way through "see" to "se". Case is kept, as
// "Stopped" shows.
TEST(Lemmatize, AppliesTheFirstMatchingRuleLiterally) {
  const std::pair<const char*, const char*> cases[] = {
      {"ran", "run"},       {"was", "be"},        {"thought", "think"}, {"drove", "drive"},
      {"studies", "study"}, {"ties", "tie"},      {"wives", "wif"},     {"lives", "lif"},
      {"classes", "class"}, {"boxes", "box"},     {"buzzes", "buzz"},   {"churches", "church"},
      {"dishes", "dish"},   {"cats", "cat"},      {"bus", "bus"},       {"glass", "glass"},
      {"carried", "carry"}, {"stopped", "stop"},  {"agreed", "agre"},   {"played", "play"},
      {"seeing", "se"},     {"running", "run"},   {"bring", "bring"},   {"sings", "sing"},
      {"singing", "sing"},  {"bed", "bed"},       {"is", "is"},         {"news", "new"},
      {"", ""},             {"Stopped", "Stop"},
  };
  for (const auto& [word, lemma] : cases) EXPECT_EQ(lemmatize(word), lemma) << word;
}

TEST(Lemmatize, CountsLengthsInUtf16Units) {
  // "ññed" is 4 units (6 bytes): too short for the -ed rule.
  EXPECT_EQ(lemmatize("\xC3\xB1\xC3\xB1" "ed"), "\xC3\xB1\xC3\xB1" "ed");
  // "aññed": the doubled letter before -ed is compared as a unit.
  EXPECT_EQ(lemmatize("a\xC3\xB1\xC3\xB1" "ed"), "a\xC3\xB1");
}

// "only" is a function word although it ends in -ly, so that list is consulted before the
// suffixes; "family" is taken for an adverb by its ending.
TEST(PartOfSpeech, FirstMatchingRuleWins) {
  const std::pair<const char*, PartOfSpeech> cases[] = {
      {"the", PartOfSpeech::Func},     {"only", PartOfSpeech::Func},    {"quickly", PartOfSpeech::Adv},
      {"family", PartOfSpeech::Adv},   {"beautiful", PartOfSpeech::Adj}, {"careless", PartOfSpeech::Adj},
      {"magic", PartOfSpeech::Adj},    {"handsome", PartOfSpeech::Adj}, {"running", PartOfSpeech::Verb},
      {"created", PartOfSpeech::Verb}, {"realize", PartOfSpeech::Verb}, {"house", PartOfSpeech::Noun},
      {"s", PartOfSpeech::Func},       {"xyz", PartOfSpeech::Noun},
  };
  for (const auto& [word, pos] : cases) EXPECT_EQ(getPOS(word), pos) << word;
  EXPECT_FALSE(isContentWord("would"));
  EXPECT_TRUE(isContentWord("river"));
  EXPECT_EQ(posName(PartOfSpeech::Adj), "ADJ");
}

// "queue" drops its last e and keeps one group, "ueu". "the" has no vowel left after the cut, so
// the result is raised to 1, as it is for an empty word.
TEST(Syllables, CountVowelGroupsAfterOneFinalE) {
  const std::pair<const char*, int> cases[] = {
      {"the", 1},   {"be", 1},     {"queue", 1},  {"rhythm", 1}, {"apple", 1}, {"beautiful", 3},
      {"every", 3}, {"beside", 2}, {"CREATE", 1}, {"", 1},       {"xyz", 1},   {"education", 4},
  };
  for (const auto& [word, count] : cases) EXPECT_EQ(countSyllables(word), count) << word;
}

}  // namespace
}  // namespace pelio::analysis
