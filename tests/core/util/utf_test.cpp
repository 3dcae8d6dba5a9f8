#include <gtest/gtest.h>

#include "util/percent.hpp"
#include "util/utf.hpp"

using namespace pelio::util;

TEST(Utf, ReplacesInvalidSequencesLikeABrowserDecoder) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},                      // truncated sequence: one replacement
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate code point
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(sanitize_utf8(in), out);
}

TEST(Utf, CountsUtf16UnitsAndRoundTrips) {
  const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80z";  // a é 😀 z
  EXPECT_EQ(utf16_length(text), 5u);
  EXPECT_EQ(utf8_to_utf16(text).size(), 5u);
  EXPECT_EQ(utf16_to_utf8(utf8_to_utf16(text)), text);
  EXPECT_EQ(utf16_to_utf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(PercentDecode, DecodesEscapesToBytesAndKeepsMalformedOnes) {
  EXPECT_EQ(percent_decode("a%2Fb%20c"), "a/b c");
  EXPECT_EQ(percent_decode("a%2Fb%zz%4"), "a/b%zz%4");
  EXPECT_EQ(percent_decode("100%"), "100%");
  EXPECT_EQ(percent_decode("%C3%A9%ff"), "\xC3\xA9\xFF");  // bytes as named, no UTF-8 repair here
}
