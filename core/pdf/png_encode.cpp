#include "pdf/png_encode.hpp"

#include <png.h>

#include <climits>
#include <memory>
#include <stdexcept>

namespace pelio::pdf {
namespace {

struct PngImage {
  png_image image{};
  PngImage(int width, int height) {
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    image.flags = PNG_IMAGE_FLAG_FAST;
  }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

}  // namespace

std::string encode_rgb_png(const std::uint8_t* pixels, int width, int height, std::size_t stride) {
  if (width <= 0 || height <= 0 || stride < static_cast<std::size_t>(width) * 3 || stride > INT_MAX)
    throw std::invalid_argument("Bad image geometry for PNG");
  PngImage png(width, height);
  // One pass into a buffer of the worst-case size. It is left uninitialised,
  // so only the pages the compressed stream reaches are ever touched.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png.image);
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(size);
  if (!png_image_write_to_memory(&png.image, buffer.get(), &size, 0, pixels, static_cast<png_int_32>(stride), nullptr))
    throw std::runtime_error(std::string("The page image could not be encoded: ") + png.image.message);
  return std::string(reinterpret_cast<const char*>(buffer.get()), size);
}

}  // namespace pelio::pdf
