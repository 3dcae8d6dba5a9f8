/*
 * Pins down how raw text becomes lowercase ASCII tokens, and that countTokens agrees with the
 * length of the list tokenize returns. Table cases cover UTF-16 input, and two more tests go
 * through the UTF-8 entry point, one of them with arbitrary bytes.
 */
#include "analysis/tokenizer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelio::analysis {
namespace {

using Tokens = std::vector<std::string>;

// A single hyphen or an apostrophe inside a word joins it, while a run of hyphens separates:
// "well-known" is one token, "frontier--for" is two. Hyphens at the edges are stripped, but quotes
// around a word stay, as in "'quoted'".
TEST(Tokenize, FollowsTheCleanUpRules) {
  struct Case {
    std::u16string text;
    Tokens tokens;
  };
  const Case cases[] = {
      {u"Don't STOP", {"don't", "stop"}},
      {u"It\u2019s \u2018quoted\u2019", {"it's", "'quoted'"}},
      {u"well-known co-op -- x", {"well-known", "co-op"}},
      {u"a I 42 2024 x1 3d 1-2 '' -'- 1990s", {"x1", "3d", "1990s"}},  // a word holds a letter
      {u"frontier--for the Count---Dracula-- --end", {"frontier", "for", "the", "count", "dracula", "end"}},
      {u"to-night, Van Helsing's", {"to-night", "van", "helsing's"}},
      {u"caf\u00E9 na\u00EFve", {"caf", "na", "ve"}},  // accented letters split words
      {u"A\u0130B", {"ai"}},                            // İ lowers to i + combining dot
      {u"\u212Aing", {"king"}},                         // the Kelvin sign lowers to k
      {u"\u03A3\u039F\u03A6\u0399\u0391 \u041C\u043E\u0441\u043A\u0432\u0430", {}},
      {u"one\u00A0two\tthree\nfour\u3000five", {"one", "two", "three", "four", "five"}},
      {u"rock'n'roll, (parens) [x] \"quotes\"", {"rock'n'roll", "parens", "quotes"}},
      {u"e-mail\U0001F600emoji", {"e-mail", "emoji"}},
      {u"", {}},
      {u"... !!! 123 456", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tokenize(c.text), c.tokens);
    EXPECT_EQ(countTokens(c.text), c.tokens.size());
  }
}

TEST(Tokenize, Utf8EntryPointAgrees) {
  EXPECT_EQ(tokenize(std::string("Caf\xC3\xA9 OK")), (Tokens{"caf", "ok"}));
}

TEST(Tokenize, BinaryJunkGivesOnlyWellFormedTokens) {
  std::string junk;
  // 7919 is odd, so any 256 consecutive steps produce each byte value once, which includes invalid
  // UTF-8. The largest product, about 158 million, still fits an int.
  for (int i = 0; i < 20000; ++i) junk.push_back(static_cast<char>((i * 7919 + 13) % 256));
  for (const std::string& token : tokenize(junk)) {
    ASSERT_GE(token.size(), 2u);
    for (char c : token) ASSERT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\'' || c == '-');
  }
}

}  // namespace
}  // namespace pelio::analysis
