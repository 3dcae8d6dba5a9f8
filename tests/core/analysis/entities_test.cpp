/*
 * Tests name finding at two levels. The pattern finders each scan one piece of text and pass every
 * name to a callback; extractEntitiesHeuristic works on a whole text and returns names with a
 * type, a count and a score. The pattern tests fix what is matched, odd cases included, and the
 * extraction tests build on those matches to check the weights, the minimum count, the merging of
 * contained names, the order and the cap.
 */
#include "analysis/entities.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/entity_patterns.hpp"
#include "util/utf.hpp"

namespace pelio::analysis {
namespace {

namespace patterns = entity_patterns;

using Names = std::vector<std::string>;

// Collects the names in the order the finder reports them. Each view is turned into an owned UTF-8
// string inside the callback, so nothing depends on how long the view stays valid.
template <typename Finder>
Names namesFound(Finder finder, std::u16string_view sentence) {
  Names names;
  finder(sentence, [&](std::u16string_view name) { names.push_back(util::utf16_to_utf8(name)); });
  return names;
}

std::vector<Entity> entitiesOf(const std::u16string& text) { return extractEntitiesHeuristic(text); }

// Returns a pointer into the given vector, or null when the name is absent. Keep the vector in a
// variable if the result is read; a temporary will do only for a comparison with null in the same
// expression.
const Entity* find(const std::vector<Entity>& entities, const std::string& name) {
  for (const Entity& e : entities)
    if (e.name == name) return &e;
  return nullptr;
}

// Neighbouring terminators stay together, the line break itself is dropped, and a space after a
// terminator begins the next piece. "Mr." is a sentence of its own, which matters to the title
// test below.
TEST(EntityPatterns, SentencesEndAfterEveryTerminatorAndLineBreak) {
  const auto sentences = patterns::splitSentences(u"Mr. Darcy came!! Then\nlater... x");
  std::vector<std::u16string> got(sentences.begin(), sentences.end());
  EXPECT_EQ(got, (std::vector<std::u16string>{u"Mr.", u" Darcy came!!", u" Then", u"later...", u" x"}));
}

TEST(EntityPatterns, MatchLikeTheRegularExpressions) {
  struct Case {
    const char* what;
    void (*finder)(std::u16string_view, const patterns::NameSink&);
    std::u16string sentence;
    Names names;
  };
  // The less obvious rows: a suffix may match inside a longer word, so "Churchill" gives "Church"
  // and "Corpus" gives "Corp". A speaker or place takes at most two words here, and a capitalised
  // run stops at four, so "Road" is left out. In possessives "Jo" is too short and the 22-letter
  // word too long. A run that opens the sentence is passed over, since a capital there says
  // little.
  const Case cases[] = {
      {"title", patterns::findTitledNames, u"Mr Darcy Fitzwilliam and Mrs Bennet", {"Darcy Fitzwilliam", "Bennet"}},
      {"title with stop", patterns::findTitledNames, u"Dr. Watson met Princess Ida", {"Watson", "Ida"}},
      {"title needs boundary", patterns::findTitledNames, u"XMr Darcy, SirJohn", {}},
      {"possessive", patterns::findPossessives, u"Darcy's horse, Jo's cat, Elizabeth\u2019s", {"Darcy", "Elizabeth"}},
      {"possessive too long", patterns::findPossessives, u"Abcdefghijklmnopqrstuv's", {}},
      {"speaker", patterns::findSpeakers, u"Then Jane Bennet said no", {"Jane Bennet"}},
      {"speaker backtracks", patterns::findSpeakers, u"Anna Karenina smiled; Kitty Levin Oblonsky sighed",
       {"Anna Karenina", "Levin Oblonsky"}},
      {"verb before name", patterns::findNamesAfterVerbs, u"she told Mary Ann, the helmet Paris", {"Mary Ann", "Paris"}},
      {"organisation", patterns::findOrganisations, u"Winston Churchill spoke", {"Winston Church"}},
      {"organisation deepest suffix", patterns::findOrganisations, u"the First National Bank Company opened",
       {"First National Bank Company"}},
      {"organisation suffix order", patterns::findOrganisations, u"Acme Corporation and Beta Corpus",
       {"Acme Corporation", "Beta Corp"}},
      {"preposition", patterns::findPlacesAfterPrepositions, u"went into London and to New York, in Ur",
       {"London", "New York"}},
      {"preposition lower case only", patterns::findPlacesAfterPrepositions, u"In Paris, within Rome", {}},
      {"runs", patterns::findCapitalisedRuns, u"We saw Van Helsing's cart near Big Ben Tower Gate Road",
       {"Van Helsing", "Big Ben Tower Gate"}},
      {"runs need a word end", patterns::findCapitalisedRuns, u"xx Mary Jane2 and Ronald McDonald", {}},
      {"leading word skipped", patterns::findCapitalisedRuns, u" Elizabeth Bennet walked with Jane Bennet",
       {"Jane Bennet"}},
      {"no leading word skips early runs", patterns::findCapitalisedRuns, u"a Bc De and Fg Hi", {"Fg Hi"}},
      {"leading prefix", patterns::findCapitalisedRuns, u"I Am Sam", {"Am Sam"}},
      {"all caps", patterns::findAllCapsWords, u"NASA and USA, IT, A, THE, ABCDEFGHI, OKay, FBI2", {"NASA", "IT"}},
  };
  for (const Case& c : cases) EXPECT_EQ(namesFound(c.finder, c.sentence), c.names) << c.what;
}

// With a full stop, "Mr." ends a sentence, so the title and "Darcy" land in different sentences
// and the title finder never sees them together. That is why the second text gives nothing.
TEST(Entities, TitleSignalNeedsNoFullStop) {
  const auto without = entitiesOf(u"Mr Darcy arrived. Mr Darcy left.");
  ASSERT_EQ(without.size(), 1u);
  EXPECT_EQ(without[0].name, "Darcy");
  EXPECT_EQ(without[0].type, "PERSON");
  EXPECT_EQ(without[0].count, 2);
  EXPECT_DOUBLE_EQ(without[0].score, 10);
  EXPECT_TRUE(entitiesOf(u"Mr. Darcy arrived. Mr. Darcy left.").empty());
}

// The suffix matches inside "Churchill", once in each sentence, so the cut name reaches the
// minimum of two.
TEST(Entities, WinstonChurchIsAnOrganisation) {
  const auto entities = entitiesOf(u"Winston Churchill spoke. Winston Churchill slept.");
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_EQ(entities[0].name, "Winston Church");
  EXPECT_EQ(entities[0].type, "ORG");
  EXPECT_DOUBLE_EQ(entities[0].score, 14);  // 5 x 2 suffix signals + 4 for the organisation word
}

// One speech signal gives a count of 1, and a name needs 2. For "Grand Canyon" there are only two
// capitalised runs and no signal word, too little to settle on a type.
TEST(Entities, OnceIsNeverAndTwiceARunIsOther) {
  EXPECT_TRUE(entitiesOf(u"At last Elizabeth smiled.").empty());
  const auto entities = entitiesOf(u"Yesterday the Grand Canyon looked huge. Tomorrow the Grand Canyon looks small.");
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_EQ(entities[0].name, "Grand Canyon");
  EXPECT_EQ(entities[0].type, "OTHER");
  EXPECT_DOUBLE_EQ(entities[0].score, 2);
}

// The count adds up signals, not places in the text: the name stands there twice, but the speech
// finder and the run finder both report it each time.
TEST(Entities, ElizabethBennetScoring) {
  const auto entities =
      entitiesOf(u"At noon, Elizabeth Bennet said nothing. At dusk, Elizabeth Bennet said more.");
  const Entity* e = find(entities, "Elizabeth Bennet");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type, "PERSON");
  EXPECT_EQ(e->count, 4);                 // two speech signals and two capitalised runs
  EXPECT_DOUBLE_EQ(e->score, 8 + 0.6 + 1);  // 4 x 2, 0.3 per run, 1 for the two-word shape
}

TEST(Entities, SignalsAndListsDecideTheType) {
  const auto entities = entitiesOf(
      u"He went to Paris. She lived in Paris. NASA launched. NASA landed. The USA agreed. "
      u"IT works. IT fails. Darcy's horse ran. Darcy's dog barked. We walked down Big River Lake Street "
      u"today. We ran down Big River Lake Street later.");
  const Entity* paris = find(entities, "Paris");
  ASSERT_NE(paris, nullptr);
  EXPECT_EQ(paris->type, "PLACE");
  EXPECT_DOUBLE_EQ(paris->score, 8);  // 2 x 2 preposition signals + 4 known place
  const Entity* nasa = find(entities, "NASA");
  ASSERT_NE(nasa, nullptr);
  EXPECT_EQ(nasa->type, "ORG");
  const Entity* darcy = find(entities, "Darcy");
  ASSERT_NE(darcy, nullptr);
  EXPECT_EQ(darcy->type, "PERSON");
  const Entity* street = find(entities, "Big River Lake Street");
  ASSERT_NE(street, nullptr);
  EXPECT_EQ(street->type, "PLACE");  // only the place word scores: +2
  // "USA" is already passed over by the all-caps finder. "IT" is returned by that finder and
  // occurs twice, so the extraction itself has to drop it.
  EXPECT_EQ(find(entities, "USA"), nullptr);
  EXPECT_EQ(find(entities, "IT"), nullptr);
}

TEST(Entities, ContainedNamesGiveWayToFrequentLongerOnes) {
  // "Smith" alone (possessive) 4 times, "Jane Smith" (speaker) 2 times: 2 >= 0.3 x 4, so Smith goes.
  const auto dropped = entitiesOf(u"Smith's hat. Smith's cat. Smith's dog. Smith's car. "
                                  u"Jane Smith said yes. Jane Smith said no.");
  EXPECT_EQ(find(dropped, "Smith"), nullptr);
  EXPECT_NE(find(dropped, "Jane Smith"), nullptr);
  // 7 x Smith vs 2 x Jane Smith: 2 < 0.3 x 7 = 2.1, so Smith stays.
  std::u16string text;
  for (int i = 0; i < 7; ++i) text += u"Smith's hat. ";
  text += u"Jane Smith said yes. Jane Smith said no.";
  EXPECT_NE(find(entitiesOf(text), "Smith"), nullptr);
}

// Names occur 2, 3 or 4 times in turn: 27, 27 and 26 of the 80. The cap of 60 therefore keeps all
// 53 of the more frequent ones and only 7 of those counted twice.
TEST(Entities, OrderedByCountThenScoreAndCappedAt60) {
  std::u16string text;
  for (int i = 0; i < 80; ++i) {
    // The two letters spell i in base 26, last digit first, so all 80 names differ: i = 2 gives
    // "Zedca" and i = 28 gives "Zedcb".
    const std::u16string name = u"Zed" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                                std::u16string(1, static_cast<char16_t>(u'a' + i / 26));
    for (int k = 0; k < 2 + (i % 3); ++k) text += u"Yes, " + name + u" said so. ";
  }
  const auto entities = entitiesOf(text);
  ASSERT_EQ(entities.size(), 60u);
  for (size_t i = 1; i < entities.size(); ++i) {
    ASSERT_GE(entities[i - 1].count, entities[i].count);
    if (entities[i - 1].count == entities[i].count) ASSERT_GE(entities[i - 1].score, entities[i].score);
  }
  EXPECT_EQ(entities[0].name, "Zedca");  // first of the names counted four times
}

// Without a full stop the million units are one sentence, and a finder that rescanned the rest
// from every capital would take quadratic time. Each unit holds one match for each of the three
// finders: a name before "said", one after it and one after "in".
TEST(Entities, LongTextsWithoutPunctuationStayLinear) {
  const std::u16string unit = u"Alpha Beta Gamma said Delta in Epsilon Zeta ";
  std::u16string text;
  size_t repetitions = 0;
  for (; text.size() < 1'000'000; ++repetitions) text += unit;
  for (auto finder : {patterns::findSpeakers, patterns::findNamesAfterVerbs, patterns::findPlacesAfterPrepositions}) {
    size_t found = 0;
    finder(text, [&](std::u16string_view) { ++found; });
    EXPECT_EQ(found, repetitions);
  }
  EXPECT_TRUE(namesFound(patterns::findOrganisations, text).empty());
  EXPECT_FALSE(namesFound(patterns::findCapitalisedRuns, text).empty());
  // One unbroken capitalised run whose only suffix is its last word, so exactly one name comes
  // out, however many words could have started it.
  std::u16string organisations;
  while (organisations.size() < 1'000'000) organisations += u"Alpha Beta ";
  organisations += u"Bank";
  EXPECT_EQ(namesFound(patterns::findOrganisations, organisations).size(), 1u);
}

TEST(Entities, NonLatinAndEmptyTextsGiveNothing) {
  EXPECT_TRUE(entitiesOf(u"").empty());
  // The word comes twice, so the minimum count of two is not what empties the list.
  EXPECT_TRUE(entitiesOf(u"\u041C\u043E\u0441\u043A\u0432\u0430. \u041C\u043E\u0441\u043A\u0432\u0430.").empty());
  EXPECT_TRUE(entitiesOf(u"1234 5678. !!! ???").empty());
}

}  // namespace
}  // namespace pelio::analysis
