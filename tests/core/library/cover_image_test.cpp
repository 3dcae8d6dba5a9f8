/*
 * Follows a picture from bytes to cover: decoding, scaling and cropping to a portrait frame,
 * encoding as JPEG and packing into a data URL. The pictures are drawn in memory by solid_jpeg,
 * and bytes that are no usable picture must give an empty result, not an exception. Hand-built
 * JPEG segments test the check on Huffman table sizes, which decode_image is expected to respect.
 */
#include "library/cover_image.hpp"

#include <gtest/gtest.h>

#include "cover_test_images.hpp"
#include "library/data_url.hpp"
#include "library/jpeg_tables.hpp"

namespace pelio::library {
namespace {

using testing::centre;
using testing::solid_jpeg;

// The extremes matter most: 3000 by 200 has far too much width, while 1 by 900 must be enlarged
// from a single column. The output size is exact in both cases.
TEST(CoverImage, FillsThePortraitFrameFromAnyShape) {
  struct Case {
    int width, height;
  } cases[] = {{612, 792}, {792, 612}, {50, 50}, {3000, 200}, {1, 900}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const auto picture = decode_image(solid_jpeg(c.width, c.height, 200, 30, 30));
    ASSERT_TRUE(picture);
    const auto size = jpeg_size(cover_jpeg(*picture));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, kCoverWidth);
    EXPECT_EQ(size->height, kCoverHeight);
  }
}

TEST(CoverImage, CropsTheOverflowAroundTheCentre) {
  // A wide picture: left third red, middle third green, right third blue.
  RgbPixels wide{300, 100, {}};
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x) {
      const int third = x / 100;
      wide.pixels.insert(wide.pixels.end(), {std::uint8_t(third == 0 ? 255 : 0), std::uint8_t(third == 1 ? 255 : 0),
                                             std::uint8_t(third == 2 ? 255 : 0)});
    }
  // Filling 280 rows from 100 takes a scale of 2.8, which makes the picture 840 wide. The middle
  // 200 columns run from 320 to 520, well inside the green third at 280 to 560.
  const auto cropped = fill_and_crop(wide, 200, 280);
  const auto mid = centre(cropped);
  EXPECT_GT(mid.g, 200);
  EXPECT_LT(mid.r, 40);
  EXPECT_LT(mid.b, 40);
}

TEST(CoverImage, RejectsBytesThatAreNoPicture) {
  EXPECT_FALSE(decode_image(""));
  EXPECT_FALSE(decode_image("<html>not a picture</html>"));
  EXPECT_FALSE(jpeg_size("\x89PNG\r\n"));
}

// A DHT segment of one table whose 16 counts add up to `codes` (codes follow as zeros).
std::string huffman_segment(int codes) {
  std::string table(1, '\x00');
  for (int i = 0; i < 16; ++i) {
    // A count is a single byte, so the codes are dealt out 255 at a time: 300 becomes 255, 45 and
    // then zeros. Sixteen counts can hold at most 4080.
    const int here = std::min(codes, 255);
    table.push_back(char(here));
    codes -= here;
  }
  std::string values;
  for (unsigned char c : table.substr(1)) values += std::string(c, '\0');
  // The length field counts its own two bytes but not the marker. For 300 codes it is 2 + 17 + 300
  // = 319, written high byte first.
  const size_t length = 2 + table.size() + values.size();
  return std::string("\xFF\xC4", 2) + char(length >> 8) + char(length & 0xFF) + table + values;
}

TEST(JpegTables, TablesPastWhatTheDecoderHoldsAreRefusedWherever) {
  // The explicit length matters in the strings below, since those with zero bytes would otherwise
  // be cut at the first one.
  const std::string soi("\xFF\xD8", 2);
  const std::string scan = std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10) +
                           std::string("\x12\xFF\x00\x34\xFF\xD0\x56", 7);  // stuffed byte, restart marker
  const std::string app1 = std::string("\xFF\xE1", 2) + char(0) + char(2 + huffman_segment(300).size()) +
                           huffman_segment(300);  // only data inside another segment
  // The limit lies between 256 and 257 codes. Bytes that are not a JPEG pass, because this check
  // judges table sizes and leaves the format to the decoder. In the fill byte case `substr(1)`
  // drops the segment's own 0xFF, as the fill bytes before it already supply one.
  const struct {
    const char* name;
    std::string bytes;
    bool fits;
  } cases[] = {
      {"a real picture", solid_jpeg(40, 30, 1, 2, 3), true},
      {"not a JPEG", "\x89PNG\r\n\x1A\n" + huffman_segment(300), true},
      {"full table", soi + huffman_segment(256), true},
      {"one code too many", soi + huffman_segment(257), false},
      {"after a scan", soi + scan + huffman_segment(4000), false},
      {"after fill bytes and junk", soi + "junk\xFF\xFF" + huffman_segment(300).substr(1), false},
      {"inside another segment's data", soi + app1, true},
  };
  for (const auto& c : cases) EXPECT_EQ(jpeg_tables_fit_stb(c.bytes), c.fits) << c.name;
  EXPECT_FALSE(decode_image(soi + huffman_segment(4000) + scan));
  EXPECT_TRUE(decode_image(solid_jpeg(40, 30, 1, 2, 3)));
}

TEST(DataUrl, AcceptsOnlyBase64ImageDataUrls) {
  const std::string jpeg = solid_jpeg(4, 4, 1, 2, 3);
  const auto good = decode_image_data_url(make_data_url("image/jpeg", jpeg));
  ASSERT_TRUE(good);
  EXPECT_EQ(good->mime_type, "image/jpeg");
  EXPECT_EQ(good->bytes, jpeg);
  // SVG is refused although its type begins with `image/`, and so are an empty payload, one that
  // is not base64 and a URL without the base64 mark.
  for (const std::string bad : {"", "https://example.org/cover.jpg", "data:text/html;base64,PGI+",
                                "data:image/svg+xml;base64,PHN2Zz4=", "data:image/jpeg,raw", "data:image/png;base64,",
                                "data:image/png;base64,@@@@", "javascript:alert(1)"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(decode_image_data_url(bad));
  }
}

}  // namespace
}  // namespace pelio::library
