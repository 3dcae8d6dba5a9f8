/*
 * Checks the search for sentences containing a query, first on plain text and then through
 * FullTextStore. The UTF-16 search sets the reference for the rules on matching, positions and
 * marked ranges, and the UTF-8 search has to give identical hits. The store tests add the index,
 * the stored text length and the page offsets, which must all follow when a text is replaced.
 * Positions count UTF-16 units from the start of the text, while ranges count from the start of
 * their sentence.
 */
#include "storage/sentence_search.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "storage/full_text_store.hpp"
#include "temp_folder.hpp"
#include "util/utf.hpp"

namespace pelio::storage {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Keeps only the sentence texts, for tests that do not look at positions or ranges.
std::vector<std::string> sentences(const std::string& text, const std::string& query, size_t limit = 15) {
  std::vector<std::string> out;
  for (const auto& hit : find_sentence_hits(util::utf8_to_utf16(text), util::utf8_to_utf16(query), limit)) {
    out.push_back(util::utf16_to_utf8(hit.sentence));
  }
  return out;
}

// Matching ignores case and works on substrings, but only within one sentence: "whale? it" finds
// nothing because it spans two, while "indeed!" matches because a sentence keeps its terminator.
// Queries of one character are ignored.
TEST(SentenceSearch, MatchingRule) {
  struct Case {
    const char* what;
    std::string text;
    std::string query;
    std::vector<std::string> expected;
  };
  // The minimum of 20 leaves out the closing full stop. "whale whale whale ab." has 21 characters
  // with it and 20 without, so it is kept; the variant ending in "a." has 19 without it and is
  // skipped.
  const std::vector<Case> cases = {
      {"substring inside a word", "He spoke with a gentle irony that day.", "iron", {"He spoke with a gentle irony that day."}},
      {"case differs", "THE WHALE WAS WHITE AS SNOW!!", "whale", {"THE WHALE WAS WHITE AS SNOW!!"}},
      {"query case differs", "the whale was white as snow?", "WhAlE", {"the whale was white as snow?"}},
      {"sentence shorter than 20 skipped", "A whale is big. The whale swam far away from us.", "whale",
       {"The whale swam far away from us."}},
      {"exactly 20 kept", "whale whale whale ab.", "whale", {"whale whale whale ab."}},
      {"19 skipped", "whale whale whale a.", "whale", {}},
      {"trimmed, terminators kept", "\n\n   The ship sailed into the fog?!  Next one here.", "fog",
       {"The ship sailed into the fog?!"}},
      {"one character ignored", "The whale was white as snow.", "w", {}},
      {"two characters searched", "The whale was white as snow.", "wh", {"The whale was white as snow."}},
      {"JavaScript lower-casing of non-ASCII", "ÉCOLE DES BEAUX-ARTS À PARIS.", "école", {"ÉCOLE DES BEAUX-ARTS À PARIS."}},
      {"no match", "The whale was white as snow.", "ship", {}},
      {"Kelvin sign lower-cases to k", "The \u212Aelvin scale is used in physics.", "kelvin",
       {"The \u212Aelvin scale is used in physics."}},
      {"query with a terminator", "Is it the whale? It is the whale! Yes.", "whale? it", {}},
      {"query ending a sentence", "It was a white whale indeed! Then more.", "indeed!", {"It was a white whale indeed!"}},
  };
  for (const auto& c : cases) EXPECT_EQ(sentences(c.text, c.query), c.expected) << c.what;
}

TEST(SentenceSearch, KeepsAtMostTheLimitInTextOrder) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "Sentence number " + std::to_string(i) + " has the word. ";
  const auto hits = sentences(text, "word");
  // All 40 sentences match. The assertion has to stop the test on a wrong size, since front() and
  // back() need a filled vector.
  ASSERT_EQ(hits.size(), 15u);
  EXPECT_EQ(hits.front(), "Sentence number 0 has the word.");
  EXPECT_EQ(hits.back(), "Sentence number 14 has the word.");
}

TEST(SentenceSearch, PositionsAndRangesCountUtf16Units) {
  // "𝔄" is two UTF-16 units; "İ" lower-cases to two units ("i̇").
  const std::string text = "Short one. 𝔄 tale of İron and iron again here.";
  const auto hits = find_sentence_hits(util::utf8_to_utf16(text), u"iron", 15);
  ASSERT_EQ(hits.size(), 1u);
  const auto& hit = hits[0];
  // "Short one." fills units 0 to 9 and the space is unit 10, so the sentence starts at 11. The
  // space between sentences belongs to neither.
  EXPECT_EQ(hit.position, 11u);
  EXPECT_EQ(util::utf16_to_utf8(hit.sentence), "𝔄 tale of İron and iron again here.");
  // "İron" lower-cases to "i̇ron", which does not contain "iron"; only the
  // plain word is marked.
  ASSERT_EQ(hit.ranges.size(), 1u);
  // Ranges refer to the original sentence. Lower-casing İ adds a unit before this match, so a
  // start taken from the lower-cased text would be one too high and cut out the wrong piece.
  EXPECT_EQ(hit.sentence.substr(hit.ranges[0].start, hit.ranges[0].length), u"iron");

  const auto both = find_sentence_hits(u"Iron and IRON and iron are all here.", u"iron", 15);
  ASSERT_EQ(both.size(), 1u);
  EXPECT_EQ(both[0].ranges.size(), 3u);
  // "Iron and " is nine units long, which puts IRON at 9.
  EXPECT_EQ(both[0].ranges[1].start, 9u);
}

// The UTF-8 search converts only the sentences it keeps; every position and
// range must still be the one the whole text in UTF-16 gives.
TEST(SentenceSearch, Utf8TextGivesTheSameHitsAsUtf16) {
  const std::string astral = "\xF0\x9D\x94\x84";  // 𝔄, two UTF-16 units
  // The filler contains none of the queries, so it moves the later hits along without adding any.
  const std::string filler = repeat("Plain filler words make up this sentence. ", 30);
  // The first case shows what is at stake: each "𝔄 old tales. " is 16 bytes but 14 UTF-16 units,
  // so after 50 of them a position counted in bytes would be 100 too high. The Kelvin sign differs
  // as well, with three bytes for one unit.
  const struct {
    const char* what;
    std::string text;
    std::string query;
    size_t hits;
  } cases[] = {
      {"astral characters before the hit", repeat(astral + " old tales. ", 50) + filler + "An albatross followed the ship.", "albatross", 1},
      {"astral characters inside the sentence", filler + astral + astral + " the ALBATROSS " + astral + " flew off.", "albatross", 1},
      {"Kelvin sign as k", filler + "Degrees \u212Aelvin are \u212AELVIN here, kelvin too.", "kelvin", 1},
      {"İ lower-cases to two units", "\u0130ron and iron and \u0130RON are here. " + filler + "Iron again and again, \u0130ron.", "iron", 2},
      {"query of a letter and a digit", filler + "Chapter 9b is 9B and 9b.", "9b", 1},
      {"hits across many sentences", repeat("\u00C9t\u00E9 whale " + astral + " and WHALE too! ", 30), "whale", 15},
      {"short sentences skipped", "Whale. A whale. " + filler + "The whale is here at last.", "whale", 1},
      {"non-ASCII query", filler + "\u00C9COLE des beaux-arts, \u00E9cole.", "\u00E9cole", 1},
      {"no hit", filler, "albatross", 0},
      {"match at the very end", filler + "The last word is albatross", "albatross", 1},
  };
  for (const auto& c : cases) {
    const auto expected = find_sentence_hits(util::utf8_to_utf16(c.text), util::utf8_to_utf16(c.query), 15);
    const auto actual = find_sentence_hits_utf8(c.text, util::utf8_to_utf16(c.query), 15);
    // The fixed count keeps a case from passing because both searches wrongly find nothing.
    ASSERT_EQ(expected.size(), c.hits) << c.what;
    // Must stop the test on a mismatch, because the loop indexes both vectors by the size of
    // expected.
    ASSERT_EQ(actual.size(), expected.size()) << c.what;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(actual[i].position, expected[i].position) << c.what << " hit " << i;
      EXPECT_EQ(actual[i].sentence, expected[i].sentence) << c.what << " hit " << i;
      ASSERT_EQ(actual[i].ranges.size(), expected[i].ranges.size()) << c.what << " hit " << i;
      for (size_t r = 0; r < expected[i].ranges.size(); ++r) {
        EXPECT_EQ(actual[i].ranges[r].start, expected[i].ranges[r].start) << c.what;
        EXPECT_EQ(actual[i].ranges[r].length, expected[i].ranges[r].length) << c.what;
      }
    }
  }
}

class SentenceSearchStoreTest : public ::testing::Test {
 protected:
  // Returns the ids in the order the store reports the books; a book without a hit does not
  // appear.
  std::vector<std::string> ids_found(const std::string& query, const std::vector<std::string>& ids) {
    std::vector<std::string> out;
    for (const auto& book : texts_.sentence_search(query, ids, 15)) out.push_back(book.id);
    return out;
  }

  // The order of these members matters: the database path needs the folder, and the store needs
  // the database. They are destroyed in reverse.
  testing::TempFolder folder_;
  LibraryDatabase database_{folder_.path() / "pelio.db"};
  FullTextStore texts_{database_};
};

TEST_F(SentenceSearchStoreTest, IndexNarrowsWithoutLosingSubstrings) {
  texts_.put("a", "He spoke with a gentle irony that day.");
  texts_.put("b", "The environment was warm and pleasant.");
  texts_.put("c", "Nothing of interest is written here at all.");
  // This text matches, but its id is not in the list passed to the search, so it must not turn up.
  texts_.put("gone", "A removed book that spoke of irony too.");
  const std::vector<std::string> library = {"c", "b", "a"};
  // The expected order b, a follows the list c, b, a and not the order of the puts. Book b matches
  // inside "environment".
  EXPECT_THAT(ids_found("iron", library), ElementsAre("b", "a")) << "library order, substring inside words";
  EXPECT_THAT(ids_found("IRONY", library), ElementsAre("a"));
  EXPECT_THAT(ids_found("ir", library), ElementsAre("b", "a")) << "too short for the index, still found";
  EXPECT_THAT(ids_found("\"irony", library), IsEmpty()) << "quotes are text, not syntax";
  EXPECT_THAT(ids_found("i", library), IsEmpty());

  texts_.put("a", "Now it speaks of something else entirely.");
  EXPECT_THAT(ids_found("iron", library), ElementsAre("b")) << "replaced text leaves the index";
  texts_.remove("b");
  EXPECT_THAT(ids_found("iron", library), IsEmpty());
}

TEST_F(SentenceSearchStoreTest, HitInACutTextIsPlacedByTheWholeLength) {
  // 1,000,000 characters, of which the first 500,000 are kept; the only
  // hit starts at character 400,000.
  const std::string filler = repeat("abcdefghij", 39'999) + "xxxxxxxx.";
  std::string stored = filler + " A lonely albatross flew over the ship.";
  const size_t hit_at = util::utf16_length(filler) + 1;
  ASSERT_EQ(hit_at, 400'000u);
  // The text is plain ASCII, so its size in bytes is also its number of characters.
  stored += repeat("z", static_cast<int>(500'000 - stored.size()));
  texts_.put("long", stored, 1'000'000);

  const auto books = texts_.sentence_search("albatross", {"long"}, 15);
  ASSERT_EQ(books.size(), 1u);
  EXPECT_EQ(books[0].length, 1'000'000u);
  ASSERT_EQ(books[0].hits.size(), 1u);
  // The position stays as it is in the kept half. Only the reported length is that of the whole
  // text, so position divided by length gives 40 percent and not 80.
  EXPECT_EQ(books[0].hits[0].position, 400'000u);

  texts_.put("short", "A lonely albatross flew over the ship.");
  EXPECT_EQ(texts_.sentence_search("albatross", {"short"}, 15).at(0).length, 38u) << "own length by default";
}

TEST_F(SentenceSearchStoreTest, AWordInTheLastTenthOfALongTextIsFoundOnItsPage) {
  // 1,000,000 characters in pages of 10,000; the only hit is at 950,000.
  const std::string page_text = repeat("abcdefghi ", 999) + "abcdefgh. ";
  std::string text;
  std::vector<size_t> offsets;
  for (int page = 0; page < 100; ++page) {
    offsets.push_back(text.size());
    // The albatross sentence is 24 characters long and replaces the first 24 of its page, which
    // keeps every page at 10,000 and the offsets even.
    text += page == 95 ? "A lonely albatross flew." + page_text.substr(24) : page_text;
  }
  ASSERT_EQ(text.size(), 1'000'000u);
  texts_.put("long", text, std::nullopt, offsets);
  EXPECT_EQ(texts_.get("long")->size(), text.size()) << "stored whole";

  auto books = texts_.sentence_search("albatross", {"long"}, 15);
  ASSERT_EQ(books.size(), 1u);
  EXPECT_EQ(books[0].length, 1'000'000u);
  ASSERT_EQ(books[0].hits.size(), 1u);
  EXPECT_EQ(books[0].hits[0].position, 950'000u);
  // Offset index 95 holds 950,000, and pages are counted from 1, so the result is 96.
  EXPECT_EQ(page_of_position(books[0].page_offsets, books[0].hits[0].position), 96u);

  // Stored again with other pages: the pages follow, the text stays found.
  offsets.resize(50);
  texts_.put("long", text, std::nullopt, offsets);
  books = texts_.sentence_search("albatross", {"long"}, 15);
  ASSERT_EQ(books.size(), 1u);
  EXPECT_EQ(books[0].page_offsets, offsets);
  EXPECT_EQ(texts_.search("albatross").size(), 1u) << "word index intact";
  // A put without offsets must also drop the old ones, or the new short text would keep the pages
  // of the long one.
  texts_.put("long", "Now only a short text without pages is here.");
  EXPECT_TRUE(texts_.sentence_search("albatross", {"long"}, 15).empty());
  EXPECT_TRUE(texts_.search("albatross").empty());
  EXPECT_TRUE(texts_.sentence_search("short text", {"long"}, 15).at(0).page_offsets.empty());
}

TEST(PageOfPosition, LastPageStartingAtOrBeforeThePosition) {
  // Two pages start at 100, so page 2 is empty and position 100 belongs to page 3, the last one
  // starting there. Positions beyond the last start stay on page 4.
  const std::vector<size_t> offsets = {0, 100, 100, 250};
  for (const auto& [position, page] : std::vector<std::pair<size_t, size_t>>{
           {0, 1}, {99, 1}, {100, 3}, {249, 3}, {250, 4}, {9999, 4}}) {
    EXPECT_EQ(page_of_position(offsets, position), page) << position;
  }
  EXPECT_EQ(page_of_position({40, 80}, 10), 1u) << "before the first page start";
}

TEST_F(SentenceSearchStoreTest, DamagedTextWithoutStoredLengthIsRepairedAndCounted) {
  // Written by another program: a stray byte, and no length beside the text.
  database_.with_connection([](Connection& db) {
    // The insert goes around put, so nothing computes a length. The byte FF can never occur in
    // valid UTF-8.
    db.execute("INSERT INTO full_texts (id, text) VALUES ('bad', X'FF' || 'A lonely albatross flew over the ship.')");
  });
  const auto books = texts_.sentence_search("albatross", {"bad"}, 15);
  ASSERT_EQ(books.size(), 1u);
  // The stray byte becomes one replacement character, which counts as a unit: 1 + 38 = 39.
  EXPECT_EQ(books[0].length, 39u);
  ASSERT_EQ(books[0].hits.size(), 1u);
  EXPECT_EQ(books[0].hits[0].sentence, u"\uFFFDA lonely albatross flew over the ship.");
  ASSERT_EQ(books[0].hits[0].ranges.size(), 1u);
  // The replacement character also shifts the range: 1 unit for it and 9 for "A lonely " put the
  // match at 10.
  EXPECT_EQ(books[0].hits[0].ranges[0].start, 10u);
}

}  // namespace
}  // namespace pelio::storage
