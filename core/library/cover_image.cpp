/*
 * Decodes pictures to packed RGB, crops and scales them, and encodes JPEG, all through stb. Both
 * functions that take encoded bytes ask jpeg_tables_fit_stb before stb parses anything. Unusable
 * input to those two yields nullopt, while failures in scaling or encoding throw.
 */
#include "library/cover_image.hpp"

#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "library/jpeg_tables.hpp"

namespace pelio::library {
namespace {

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// stb may call this several times for one image, so each chunk is appended to the string passed as
// `context`.
void append_bytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

RgbPixels fill_and_crop(const RgbPixels& image, int width, int height) {
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() < size_t(image.width) * image.height * 3)
    throw std::invalid_argument("The image has no pixels");
  // A 400 x 400 picture for a 200 x 280 target has factors 0.5 and 0.7. The larger, 0.7, gives a
  // crop of 286 x 400 starting at x 57, y 0.
  const double scale = std::max(double(width) / image.width, double(height) / image.height);
  // The part of the source that lands in the target, centred.
  const int crop_w = std::clamp(int(std::lround(width / scale)), 1, image.width);
  // The clamp keeps rounding from yielding an empty crop or one that reaches past the source.
  const int crop_h = std::clamp(int(std::lround(height / scale)), 1, image.height);
  const int x0 = (image.width - crop_w) / 2;
  const int y0 = (image.height - crop_h) / 2;
  const size_t stride = size_t(image.width) * 3;

  RgbPixels out{width, height, std::vector<std::uint8_t>(size_t(width) * height * 3)};
  // The crop is not copied: the resize starts at its first pixel and steps by the full source row,
  // which skips the columns outside it.
  const std::uint8_t* origin = image.pixels.data() + stride * y0 + size_t(x0) * 3;
  if (!stbir_resize_uint8(origin, crop_w, crop_h, int(stride), out.pixels.data(), width, height, 0, 3))
    throw std::runtime_error("The image could not be scaled");
  return out;
}

std::string encode_jpeg(const RgbPixels& image, int quality) {
  std::string jpeg;
  if (!stbi_write_jpg_to_func(append_bytes, &jpeg, image.width, image.height, 3, image.pixels.data(), quality))
    throw std::runtime_error("The image could not be encoded as JPEG");
  return jpeg;
}

std::optional<RgbPixels> decode_image(std::string_view bytes) {
  // stb takes lengths as int, so larger inputs are refused before the casts below.
  if (bytes.empty() || bytes.size() > size_t(std::numeric_limits<int>::max()) || !jpeg_tables_fit_stb(bytes))
    return std::nullopt;
  int width = 0, height = 0, channels = 0;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  // This runs before stb allocates any pixels. The product is taken in long long because 50,000 x
  // 50,000 would overflow an int before it could be compared with the limit.
  if (!stbi_info_from_memory(data, int(bytes.size()), &width, &height, &channels) || width <= 0 || height <= 0 ||
      static_cast<long long>(width) * height > kMaxDecodedPixels)
    return std::nullopt;
  // The final 3 makes stb convert to RGB. `channels` still receives the file's own count, so the
  // copy below multiplies by 3 instead.
  std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(
      reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &width, &height, &channels, 3));
  if (!pixels || width <= 0 || height <= 0) return std::nullopt;
  RgbPixels image{width, height, {}};
  image.pixels.assign(pixels.get(), pixels.get() + size_t(width) * height * 3);
  return image;
}

std::string cover_jpeg(const RgbPixels& picture) {
  return encode_jpeg(fill_and_crop(picture, kCoverWidth, kCoverHeight), kCoverJpegQuality);
}

std::optional<ImageSize> jpeg_size(std::string_view bytes) {
  int width = 0, height = 0, channels = 0;
  // The FF D8 test is needed because stbi_info_from_memory also accepts other formats, such as
  // PNG.
  if (bytes.size() < 3 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xD8 ||
      bytes.size() > size_t(std::numeric_limits<int>::max()) || !jpeg_tables_fit_stb(bytes))
    return std::nullopt;
  if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &width, &height,
                             &channels))
    return std::nullopt;
  return ImageSize{width, height};
}

}  // namespace pelio::library
