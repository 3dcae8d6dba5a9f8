/*
 * Holds the UTF-8 check, the sanitiser and database_text to one another, over hand-picked edge
 * cases and random bytes.
 */
#include "storage/database_text.hpp"

#include <gtest/gtest.h>

#include <random>

#include "util/utf.hpp"

namespace pelio::storage {
namespace {

TEST(DatabaseText, ValidityAgreesWithTheSanitiser) {
  // Valid text is exactly the text the sanitiser leaves unchanged.
  std::vector<std::string> samples = {
      "", "plain ascii text", "Ünïcode 東京 𝔸", "\xC0\xAF", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
      "\xF0\x9D\x94", "abc\xFF", "\xC3", "12345678\xE2\x82\xAC", "\xEF\xB7\x90",
  };
  // A fixed seed gives the same samples on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) {
    std::string bytes(rng() % 24, '\0');
    // About three bytes in four are 0x80 or above, which makes broken and near-valid sequences
    // frequent; lengths run from 0 to 23.
    for (auto& b : bytes) b = static_cast<char>(rng() % 4 ? 0x80 + rng() % 0x80 : rng() % 0x80);
    samples.push_back(bytes);
  }
  for (const auto& sample : samples) {
    EXPECT_EQ(util::is_valid_utf8(sample), util::sanitize_utf8(sample) == sample) << ::testing::PrintToString(sample);
    EXPECT_EQ(database_text(sample), util::sanitize_utf8(sample));
  }
}

}  // namespace
}  // namespace pelio::storage
