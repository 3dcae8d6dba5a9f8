#include "library/cover_image.hpp"

#include <gtest/gtest.h>

#include "cover_test_images.hpp"
#include "library/data_url.hpp"

namespace pelio::library {
namespace {

using testing::centre;
using testing::solid_jpeg;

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

TEST(DataUrl, AcceptsOnlyBase64ImageDataUrls) {
  const std::string jpeg = solid_jpeg(4, 4, 1, 2, 3);
  const auto good = decode_image_data_url(make_data_url("image/jpeg", jpeg));
  ASSERT_TRUE(good);
  EXPECT_EQ(good->mime_type, "image/jpeg");
  EXPECT_EQ(good->bytes, jpeg);
  for (const std::string bad : {"", "https://example.org/cover.jpg", "data:text/html;base64,PGI+",
                                "data:image/svg+xml;base64,PHN2Zz4=", "data:image/jpeg,raw", "data:image/png;base64,",
                                "data:image/png;base64,@@@@", "javascript:alert(1)"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(decode_image_data_url(bad));
  }
}

}  // namespace
}  // namespace pelio::library
