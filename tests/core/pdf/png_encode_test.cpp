/*
 * Encodes generated RGB pixels with encode_rgb_png and decodes them again to show that no pixel
 * changes and no row padding leaks in, then checks that impossible sizes are refused.
 */
#include "pdf/png_encode.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "png_decode.hpp"

namespace pelio::pdf {
namespace {

TEST(PngEncode, RoundTripsEveryPixelWhateverTheRowPadding) {
  struct Case {
    int width, height, padding;
  };
  for (const Case c : {Case{1, 1, 0}, Case{7, 3, 3}, Case{300, 200, 0}, Case{301, 17, 13}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "+" + std::to_string(c.padding));
    const size_t row = static_cast<size_t>(c.width) * 3;
    // For 7 pixels and 3 bytes of padding a row holds 21 bytes and the next one starts 24 bytes
    // on.
    const size_t stride = row + static_cast<size_t>(c.padding);
    std::vector<std::uint8_t> pixels(stride * static_cast<size_t>(c.height), 0xEE);  // padding bytes stay 0xEE
    std::vector<std::uint8_t> expected;
    for (int y = 0; y < c.height; ++y)
      for (size_t x = 0; x < row; ++x) {
        // The value changes along the row and from row to row, so shifted rows or swapped channels
        // would show.
        const auto value = static_cast<std::uint8_t>((x * 7 + static_cast<size_t>(y) * 13) % 251);
        pixels[stride * static_cast<size_t>(y) + x] = value;
        expected.push_back(value);
      }
    const auto decoded = testing::decode_png(encode_rgb_png(pixels.data(), c.width, c.height, stride));
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    EXPECT_EQ(decoded.rgb, expected);
  }
}

TEST(PngEncode, RefusesImpossibleGeometry) {
  const std::vector<std::uint8_t> pixels(64);
  // The stride is long enough in this call and the next, so only the width or the height can be
  // the cause.
  EXPECT_THROW(encode_rgb_png(pixels.data(), 0, 1, 3), std::invalid_argument);
  EXPECT_THROW(encode_rgb_png(pixels.data(), 2, -1, 6), std::invalid_argument);
  EXPECT_THROW(encode_rgb_png(pixels.data(), 4, 1, 11), std::invalid_argument);  // stride shorter than a row
}

}  // namespace
}  // namespace pelio::pdf
