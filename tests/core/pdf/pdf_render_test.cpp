/*
 * Renders pages of small generated PDFs and checks the results for size, scale, pixel content and
 * repeatability. A recipe is turned into PDF bytes by make_pdf, and open_recipe opens them from a
 * memory blob. The PNG results are checked through their header fields by png_size, or unpacked by
 * decode_png and compared with the raw pixels that render_page_to_fit draws for the same page.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "pdf/pdf_render.hpp"
#include "pdf_fixture.hpp"
#include "png_decode.hpp"

namespace pelio::pdf {
namespace {

using testing::make_pdf;
using testing::numbered_pages;

std::shared_ptr<PdfDocument> open_recipe(const testing::PdfRecipe& recipe) {
  return PdfDocument::open(shell::make_memory_blob(make_pdf(recipe)));
}

// Width and height from a PNG's IHDR chunk.
std::pair<int, int> png_size(const std::string& png) {
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // Reads four bytes, most significant first. Each goes through unsigned char, because a signed
  // char of 0x80 or more would sign-extend and spoil the OR.
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  // The chunk's data begins at byte 16, after 8 bytes of signature, 4 of length and 4 of type.
  return {static_cast<int>(be32(16)), static_cast<int>(be32(20))};
}

TEST(PdfRender, DrawsAPageAsPngAtTheScale) {
  auto doc = open_recipe(numbered_pages(2));
  const RenderedPng image = render_page_png(*doc, 1, 1.5f);
  // The page is 612 x 792 points, and 1.5 times that is 918 x 1188 pixels.
  EXPECT_EQ(png_size(image.png), std::make_pair(918, 1188));
  EXPECT_EQ(image.width, 918);
  EXPECT_FLOAT_EQ(image.scale, 1.5f);
  // Page indexes start at 0, so a document of two pages ends at index 1.
  EXPECT_THROW(render_page_png(*doc, 2, 1), std::out_of_range);
}

TEST(PdfRender, PngHoldsExactlyTheDrawnPixels) {
  auto doc = open_recipe(numbered_pages(1));
  const auto decoded = testing::decode_png(render_page_png(*doc, 0, 1.5f).png);
  // The box is exactly the page at scale 1.5, so fitting does not shrink it and both calls draw at
  // the same scale.
  const RgbImage drawn = render_page_to_fit(*doc, 0, 918, 1188, 1.5f);
  ASSERT_EQ(std::make_pair(decoded.width, decoded.height), std::make_pair(drawn.width, drawn.height));
  EXPECT_TRUE(decoded.rgb == drawn.pixels);
  // Two blank images would also be equal, so at least one byte must differ from white.
  EXPECT_NE(std::count(drawn.pixels.begin(), drawn.pixels.end(), 0xFF), static_cast<long>(drawn.pixels.size()));
}

TEST(PdfRender, ScaleIsCappedSoAHugePageCannotAllocateGigabytes) {
  struct Case {
    PageBox box;
    float requested;
  };
  const Case cases[] = {
      {{0, 0, 14400, 14400}, 1},     // the largest page PDF allows: 207 megapixels at scale 1
      {{0, 0, 612, 792}, 1000},      // an absurd zoom
      {{0, 0, 200000, 10}, 1},       // a ribbon longer than any bitmap side
  };
  for (const auto& c : cases) {
    const float scale = capped_scale(c.box, c.requested);
    const double width = std::round(c.box.width() * scale), height = std::round(c.box.height() * scale);
    EXPECT_LT(scale, c.requested);
    EXPECT_LE(width * height, kMaxRenderPixels);
    EXPECT_LE(width, kMaxRenderSide);
    // Reaching either limit is enough: the ribbon meets the side limit while its area is still
    // small.
    const bool tight = width * height > kMaxRenderPixels * 0.99 || width > kMaxRenderSide * 0.99;
    EXPECT_TRUE(tight) << "shrinks no more than needed: " << width << " x " << height;
  }
  EXPECT_FLOAT_EQ(capped_scale({0, 0, 612, 792}, 2.5f), 2.5f);
  EXPECT_THROW(capped_scale({0, 0, 612, 792}, 0), std::invalid_argument);
  EXPECT_THROW(capped_scale({0, 0, 612, 792}, NAN), std::invalid_argument);
  EXPECT_THROW(capped_scale({0, 0, 0, 792}, 1), std::invalid_argument);
}

TEST(PdfRender, HugePageIsDrawnScaledDown) {
  auto recipe = numbered_pages(1);
  recipe.pages[0].width = recipe.pages[0].height = 14400;
  auto doc = open_recipe(recipe);
  const RenderedPng image = render_page_png(*doc, 0, 1);
  EXPECT_LE(static_cast<long long>(image.width) * image.height, kMaxRenderPixels);
  EXPECT_EQ(png_size(image.png), std::make_pair(image.width, image.height));
  EXPECT_LT(image.scale, 1);
}

TEST(PdfRender, ConcurrentRendersOnTwoThreadsMatchSerialOnes) {
  auto doc = open_recipe(numbered_pages(6));
  std::vector<std::string> serial;
  for (int i = 0; i < 6; ++i) serial.push_back(render_page_png(*doc, i, 0.5f).png);

  std::vector<std::string> parallel(6);
  // Start 0 draws pages 0, 2 and 4, start 1 draws 1, 3 and 5. The vector already has its six
  // elements and no element is written by both threads, so it needs no lock; the document is what
  // they share.
  auto draw = [&](int first) {
    for (int round = 0; round < 3; ++round)
      for (int i = first; i < 6; i += 2) parallel[i] = render_page_png(*doc, i, 0.5f).png;
  };
  std::thread other(draw, 1);
  draw(0);
  other.join();
  EXPECT_EQ(parallel, serial);
}

TEST(PdfRender, FitsThePageIntoABox) {
  auto doc = open_recipe(numbered_pages(1));
  const RgbImage cover = render_page_to_fit(*doc, 0, 280, 400, 1.5f);
  // The width binds: 280 / 612 is about 0.458 and 400 / 792 about 0.505, so the cover is about 280
  // x 362, well under the 1.5 passed in.
  EXPECT_FLOAT_EQ(cover.scale, std::min(280.0f / 612, 400.0f / 792));
  EXPECT_NEAR(cover.width, 612 * cover.scale, 1);
  EXPECT_NEAR(cover.height, 792 * cover.scale, 1);
  ASSERT_EQ(cover.pixels.size(), static_cast<size_t>(cover.width) * cover.height * 3);
  EXPECT_EQ(cover.pixels[0], 255);  // white paper in the corner
  bool has_ink = false;
  for (auto value : cover.pixels) has_ink = has_ink || value < 128;
  EXPECT_TRUE(has_ink);
}

}  // namespace
}  // namespace pelio::pdf
