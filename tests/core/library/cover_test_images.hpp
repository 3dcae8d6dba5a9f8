#pragma once
#include <cstdint>
#include <string>

#include "library/cover_image.hpp"

namespace pelio::library::testing {

// A JPEG of one solid colour.
inline std::string solid_jpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  RgbPixels image{width, height, {}};
  for (int i = 0; i < width * height; ++i) image.pixels.insert(image.pixels.end(), {r, g, b});
  return encode_jpeg(image, 90);
}

// The colour at the centre of a decoded picture.
struct Rgb {
  int r, g, b;
};
inline Rgb centre(const RgbPixels& image) {
  const size_t at = (size_t(image.height / 2) * image.width + image.width / 2) * 3;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

}  // namespace pelio::library::testing
