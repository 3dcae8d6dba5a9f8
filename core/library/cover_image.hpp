#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelio::library {

// Every cover the library makes is a portrait 5:7 JPEG of this size.
inline constexpr int kCoverWidth = 200;
inline constexpr int kCoverHeight = 280;
inline constexpr int kCoverJpegQuality = 82;

// RGB pixels, three bytes a pixel, rows without padding.
struct RgbPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Scales `image` to fill width x height (the larger of the two scale
// factors), centred, cropping the overflow. Throws std::invalid_argument
// for an image without pixels.
RgbPixels fill_and_crop(const RgbPixels& image, int width, int height);

// Baseline JPEG of the pixels at `quality` (1-100).
std::string encode_jpeg(const RgbPixels& image, int quality);

// Pictures larger than this are not decoded (their header is read first),
// so a hostile header cannot ask for gigabytes of pixels.
inline constexpr long long kMaxDecodedPixels = 50'000'000;

// Decodes JPEG, PNG, GIF (first frame), BMP … into RGB; nullopt when the
// bytes are not an image the decoder knows or hold more than
// kMaxDecodedPixels pixels.
std::optional<RgbPixels> decode_image(std::string_view bytes);

// The cover JPEG of any picture: filled into 200 x 280 and encoded.
std::string cover_jpeg(const RgbPixels& picture);

// Width and height of a JPEG, read from its frame header; nullopt when the
// bytes are not a JPEG.
struct ImageSize {
  int width = 0;
  int height = 0;
};
std::optional<ImageSize> jpeg_size(std::string_view bytes);

}  // namespace pelio::library
