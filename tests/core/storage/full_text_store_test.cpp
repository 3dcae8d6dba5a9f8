/*
 * Checks a store that keeps one text per id together with a word index over those texts. Each test
 * starts on an empty database in its own temporary folder, writes through the store, and reads
 * back either the text or the ids a query finds, so that text and index are seen to move together.
 * Queries full of index operators must act as plain words, and the last test checks the function
 * that builds such match expressions on its own.
 */
#include "storage/full_text_store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "storage/library_store.hpp"
#include "temp_folder.hpp"
#include "util/utf.hpp"

namespace pelio::storage {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class FullTextStoreTest : public ::testing::Test {
 protected:
  // Keeps the order in which search returns its hits, so a test that does not mean to fix the
  // ranking compares with UnorderedElementsAre.
  std::vector<std::string> ids_matching(const std::string& query) {
    std::vector<std::string> ids;
    for (const auto& hit : texts_.search(query)) ids.push_back(hit.id);
    return ids;
  }

  // Construction follows this order and destruction reverses it: the database needs the folder,
  // and the store needs the database.
  testing::TempFolder folder_;
  LibraryDatabase database_{folder_.path() / "pelio.db"};
  FullTextStore texts_{database_};
};

TEST_F(FullTextStoreTest, PutGetReplaceDelete) {
  EXPECT_EQ(texts_.get("moby"), std::nullopt);
  texts_.put("moby", "Call me Ishmael.");
  EXPECT_EQ(texts_.get("moby"), "Call me Ishmael.");
  // An empty text is a stored value: get answers "" here and nullopt only once the id is removed.
  texts_.put("moby", "");
  EXPECT_EQ(texts_.get("moby"), "");
  texts_.remove("moby");
  texts_.remove("moby");
  EXPECT_EQ(texts_.get("moby"), std::nullopt);
}

// The text is 2 + 1 + 2 + 2 = 7 units in 10 bytes, so 100 returns it whole. The literal is broken
// before "cd" because a \x escape would take those letters as further hex digits.
TEST_F(FullTextStoreTest, HeadCountsUtf16UnitsAndNeverSplitsAPair) {
  // "é" is one unit in two bytes, "𝄞" two units in four bytes.
  texts_.put("t", "ab\xC3\xA9\xF0\x9D\x84\x9E" "cd");
  const struct {
    size_t units;
    const char* expected;
  } cases[] = {
      {0, ""},
      {2, "ab"},
      {3, "ab\xC3\xA9"},
      {4, "ab\xC3\xA9"},  // would cut the pair in half
      {5, "ab\xC3\xA9\xF0\x9D\x84\x9E"},
      {6, "ab\xC3\xA9\xF0\x9D\x84\x9E" "c"},
      {100, "ab\xC3\xA9\xF0\x9D\x84\x9E" "cd"},
  };
  for (const auto& c : cases) EXPECT_EQ(texts_.head("t", c.units), c.expected) << c.units;
  EXPECT_EQ(texts_.head("missing", 10), std::nullopt);
}

TEST_F(FullTextStoreTest, IndexFollowsEveryChange) {
  texts_.put("moby", "Call me Ishmael. The whale was white.");
  texts_.put("pride", "It is a truth universally acknowledged.");
  EXPECT_THAT(ids_matching("whale"), ElementsAre("moby"));

  // Replacing must take the old words out of the index as well as add the new ones.
  texts_.put("moby", "A story about a ship.");
  EXPECT_THAT(ids_matching("whale"), IsEmpty()) << "replaced text must leave the index";
  EXPECT_THAT(ids_matching("ship"), ElementsAre("moby"));

  texts_.remove("moby");
  EXPECT_THAT(ids_matching("ship"), IsEmpty());
  EXPECT_THAT(ids_matching("truth"), ElementsAre("pride"));

  // The index must stay consistent with its content table.
  database_.with_connection(
      [](Connection& db) { db.execute("INSERT INTO full_texts_fts(full_texts_fts, rank) VALUES ('integrity-check', 1)"); });
}

TEST_F(FullTextStoreTest, MatchesEveryWordIgnoringCaseAndAccents) {
  texts_.put("a", "Le café était fermé.");
  texts_.put("b", "The CAFE was open all night.");
  texts_.put("c", "Night falls.");
  EXPECT_THAT(ids_matching("cafe"), UnorderedElementsAre("a", "b"));
  // Both words must occur: "a" has only cafe and "c" only night, which leaves "b".
  EXPECT_THAT(ids_matching("  Café   night "), ElementsAre("b"));
  EXPECT_THAT(ids_matching("   "), IsEmpty());
}

// These queries hold what FTS5 would read as operators, column filters, prefix stars or unbalanced
// quotes; as plain words they may find nothing, but they must not throw.
TEST_F(FullTextStoreTest, QueryTextIsNeverIndexSyntax) {
  texts_.put("a", R"(She said "stop" (twice) AND left; NEAR the door* end.)");
  for (const std::string query : {"\"", "\"stop", "(twice", "AND", "NEAR(", "door*", "-", "a OR", "^x", "text:she",
                                  "'; DROP TABLE full_texts; --"}) {
    EXPECT_NO_THROW(texts_.search(query)) << query;
  }
  EXPECT_THAT(ids_matching("AND left"), ElementsAre("a"));
  EXPECT_THAT(ids_matching("door*"), ElementsAre("a"));
  // The explicit length keeps the bytes after the NUL, where a plain C string would end.
  EXPECT_THAT(ids_matching(std::string("le\0ft", 5)), ElementsAre("a"));  // a NUL is stripped
  EXPECT_THAT(ids_matching(std::string("\0", 1)), ElementsAre());
  EXPECT_EQ(texts_.sentence_search(std::string("lef\0t", 5), {"a"}, 3).size(), 1u);
  EXPECT_EQ(texts_.get("a").has_value(), true);
}

TEST_F(FullTextStoreTest, SnippetMarksMatchesInUtf16Units) {
  // "𝔸" is two UTF-16 units, "é" one; the ranges must count them so.
  texts_.put("x", "𝔸 début of the harpoon and another harpoon");
  // In the stored text the first harpoon begins at UTF-16 unit 16 but at byte 19, so the snippet
  // is converted before a range is cut from it.
  const auto hits = texts_.search("harpoon");
  ASSERT_EQ(hits.size(), 1u);
  const auto snippet16 = util::utf8_to_utf16(hits[0].snippet);
  ASSERT_EQ(hits[0].ranges.size(), 2u);
  for (const auto& range : hits[0].ranges) {
    EXPECT_EQ(util::utf16_to_utf8(snippet16.substr(range.start, range.length)), "harpoon");
  }
  EXPECT_EQ(hits[0].snippet.find("\xEF\xB7"), std::string::npos) << "no marker left in the text";
}

TEST_F(FullTextStoreTest, LimitCapsTheHits) {
  for (int i = 0; i < 5; ++i) texts_.put("book" + std::to_string(i), "common word");
  EXPECT_EQ(texts_.search("common", 3).size(), 3u);
  // Zero means no hits, not an absent limit.
  EXPECT_EQ(texts_.search("common", 0).size(), 0u);
  EXPECT_EQ(texts_.search("common").size(), 5u);
}

TEST_F(FullTextStoreTest, TextOutlivesItsLibraryRecord) {
  LibraryStore library(database_);
  library.put({{"id", "moby"}, {"name", "Moby.epub"}});
  texts_.put("moby", "whale");
  library.remove("moby");
  library.clear();
  EXPECT_EQ(texts_.get("moby"), "whale");
}

TEST(LiteralMatchExpression, QuotesEveryWord) {
  EXPECT_EQ(literal_match_expression(""), "");
  EXPECT_EQ(literal_match_expression(" a  b\t"), R"("a" "b")");
  EXPECT_EQ(literal_match_expression(R"(say "hi")"), R"("say" """hi""")");
  // A NUL does not separate words: the lone one vanishes and "b\0c" becomes "bc".
  EXPECT_EQ(literal_match_expression(std::string("a \0 b\0c", 7)), R"("a" "bc")");
}

}  // namespace
}  // namespace pelio::storage
