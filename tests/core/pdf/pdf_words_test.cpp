/*
 * Checks that page_words splits a page into lines of words, each with its text and box, and that a
 * page without text gives no lines. The boxes are measured in points from the top-left corner,
 * with y growing downwards.
 */
#include <gtest/gtest.h>

#include "pdf/pdf_words.hpp"
#include "pdf_fixture.hpp"

namespace pelio::pdf {
namespace {

TEST(PdfWords, WordsCarryTheirBoxesAndLineBreaks) {
  testing::PdfRecipe recipe;
  recipe.pages.push_back({{"Hello brave world", "second line"}});
  auto doc = PdfDocument::open(shell::make_memory_blob(testing::make_pdf(recipe)));
  const PageWords words = page_words(*doc, 0);

  EXPECT_FLOAT_EQ(words.bounds.width(), 612);
  ASSERT_EQ(words.lines.size(), 2u);
  ASSERT_EQ(words.lines[0].size(), 3u);
  // The blank after a word belongs to its text.
  EXPECT_EQ(words.lines[0][0].text, "Hello ");
  EXPECT_EQ(words.lines[0][1].text, "brave ");
  EXPECT_EQ(words.lines[0][2].text, "world");  // the line's last word has no blank
  ASSERT_EQ(words.lines[1].size(), 2u);
  EXPECT_EQ(words.lines[1][1].text, "line");

  // The first line sits 72 pt in from the top-left; Helvetica 12 pt.
  const WordBox& hello = words.lines[0][0];
  EXPECT_NEAR(hello.x0, 72, 1);
  EXPECT_NEAR(hello.y1 - hello.y0, 12 * 1.2, 4);
  EXPECT_GT(hello.y0, 55);
  EXPECT_LT(hello.y1, 80);
  // Each box must start strictly to the right of the one before, so boxes in a line neither touch
  // nor overlap.
  for (const auto& line : words.lines)
    for (size_t i = 1; i < line.size(); ++i) EXPECT_GT(line[i].x0, line[i - 1].x1) << line[i].text;
  // The second line lies lower on the page and so has the larger y.
  EXPECT_GT(words.lines[1][0].y0, hello.y0 + 10);
}

TEST(PdfWords, AnEmptyPageHasNoLines) {
  testing::PdfRecipe recipe;
  recipe.pages.push_back({});
  auto doc = PdfDocument::open(shell::make_memory_blob(testing::make_pdf(recipe)));
  EXPECT_TRUE(page_words(*doc, 0).lines.empty());
}

}  // namespace
}  // namespace pelio::pdf
