#include "analysis/js_string.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pelio::analysis {
namespace {

TEST(JsString, LowerCasesLikeTheBrowser) {
  struct Case {
    std::u16string in, out;
  };
  const Case cases[] = {
      {u"Hello WORLD", u"hello world"},
      {u"\u0130stanbul", u"i\u0307stanbul"},      // dotted capital I grows to two units
      {u"\u212A", u"k"},                          // Kelvin sign
      {u"\u0391\u03A3 \u03A3\u0391", u"\u03B1\u03C2 \u03C3\u03B1"},  // final sigma only at a word end
      {u"\u041C\u041E\u0421\u041A\u0412\u0410", u"\u043C\u043E\u0441\u043A\u0432\u0430"},
      {u"\u00C9T\u00C9", u"\u00E9t\u00E9"},
      {u"\U0001D400", u"\U0001D400"},             // astral letters without a mapping stay
      {u"\U00010400", u"\U00010428"},             // Deseret capital to small
  };
  for (const Case& c : cases) EXPECT_EQ(js::toLowerCase(c.in), c.out);
  EXPECT_EQ(js::toLowerCase(std::string("\xC4\xB0T")), "i\xCC\x87t");
}

TEST(JsString, MathRoundGoesHalfUpAndTrimDropsUnicodeSpace) {
  EXPECT_EQ(js::mathRound(2.5), 3);
  EXPECT_EQ(js::mathRound(-2.5), -2);
  EXPECT_EQ(js::mathRound(0.49999999999999994), 0);
  EXPECT_EQ(js::roundTo(0.6363636, 3), 0.636);
  EXPECT_EQ(js::roundTo(6.95, 1), 7.0);
  EXPECT_FALSE(std::signbit(js::roundTo(-0.04, 1)));
  EXPECT_EQ(js::trim(u"\u00A0\u3000 x y\n\uFEFF"), u"x y");
  EXPECT_TRUE(js::isBoundary(u"ab cd", 2));
  EXPECT_FALSE(js::isBoundary(u"a_b", 1));
  EXPECT_TRUE(js::isBoundary(u"caf\u00E9", 3));  // é is not a word character
}

}  // namespace
}  // namespace pelio::analysis
