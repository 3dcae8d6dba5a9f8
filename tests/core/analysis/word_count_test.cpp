#include "analysis/word_count.hpp"

#include <gtest/gtest.h>

#include <string>

#include "analysis/tokenizer.hpp"

namespace pelio::analysis {
namespace {

struct Case {
  const char* what;
  std::u16string text;
  size_t words;
};

TEST(CountWords, EnglishCountsAsTheAnalysisTokenizerDoes) {
  const Case cases[] = {
      {"contractions, single letters, compounds and numbers",
       u"It\u2019s a well-known fact, 2024. I don't know.", 5},
      {"curly quotes and dashes between words", u"\u201CNo\u2014never,\u201D she said\u2026 \u2018Twas so.", 6},
      {"underscores, digits, dashes and numbers", u"snake_case x1 3d -- 1-2", 4},
      {"an emoji between words", u"e-mail\U0001F600emoji", 2},
      {"blank", u"  \n\t ", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(countWords(c.text), c.words) << c.what;
    EXPECT_EQ(countWords(c.text), countTokens(c.text)) << c.what;
  }
}

TEST(CountWords, OtherScriptsCountByUnicodeWordBoundaries) {
  const Case cases[] = {
      // "Shalom, world, the IDF and the state." The gershayim keeps צה"ל one word.
      {"Hebrew", u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD, \u05E6\u05D4\"\u05DC "
                 u"\u05D5\u05D4\u05DE\u05D3\u05D9\u05E0\u05D4.", 4},
      // "The student went to the school and read a book." with vowel marks and the Arabic comma.
      {"Arabic", u"\u0630\u0647\u0628 \u0627\u0644\u0637\u0627\u0644\u0628\u064F \u0625\u0644\u0649 "
                 u"\u0627\u0644\u0645\u062F\u0631\u0633\u0629\u0650\u060C \u0648\u0642\u0631\u0623 "
                 u"\u0643\u062A\u0627\u0628\u0627\u064B.", 6},
      // 吾輩 は 猫 で ある 。 名前 は まだ 無い 。
      {"Japanese", u"\u543E\u8F29\u306F\u732B\u3067\u3042\u308B\u3002\u540D\u524D\u306F\u307E\u3060\u7121\u3044\u3002", 9},
      // 私 は 東京 大学 の 学生 です 。 and a year in Arabic-Indic digits, which is not a word.
      {"Japanese with a number", u"\u79C1\u306F\u6771\u4EAC\u5927\u5B66\u306E\u5B66\u751F\u3067\u3059\u3002 \u0661\u0669\u0660\u0660", 7},
      {"accented Latin stays whole", u"na\u00EFve caf\u00E9 \u00E0 la cr\u00E8me", 5},
      {"Hebrew words inside an English sentence", u"He wrote \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD twice.", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(countWords(c.text), c.words) << c.what;
}

TEST(CountWords, ALongHebrewNovelCountsEveryWord) {
  // The old a-z counter found almost nothing in such a text.
  std::u16string text;
  for (int i = 0; i < 2500; ++i) text += u"\u05D4\u05D9\u05D0 \u05D4\u05DC\u05DB\u05D4 \u05D4\u05D1\u05D9\u05EA\u05D4, \u05DC\u05D0\u05D8.\n";
  EXPECT_EQ(countWords(text), 10000u);
}

}  // namespace
}  // namespace pelio::analysis
