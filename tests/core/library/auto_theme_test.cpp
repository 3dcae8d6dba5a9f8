/*
 * Runs automatic_theme over title, file name and type: a word in the title picks the theme
 * whatever its case, and without a match the type decides, so epub, pdf and txt each get a
 * different default.
 */
#include "library/auto_theme.hpp"

#include <gtest/gtest.h>

namespace pelio::library {
namespace {

TEST(AutomaticTheme, PicksTheBestSeedMatchElseAFallbackByType) {
  struct Case {
    const char* title;
    const char* name;
    const char* type;
    const char* expected;
  } cases[] = {
      {"The War of the Worlds", "war_of_the_worlds.epub", "epub", "War & Conflict"},
      {"", "untitled.epub", "epub", "Fiction & Literature"},
      {"", "report-2024.pdf", "pdf", "Documents & Research"},
      {"", "notes.txt", "txt", "Uncategorised"},
      {"LOVE letters", "x.txt", "txt", "Love & Desire"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title + std::string(" / ") + c.name);
    EXPECT_EQ(automatic_theme(c.title, c.name, c.type), c.expected);
  }
}

}  // namespace
}  // namespace pelio::library
