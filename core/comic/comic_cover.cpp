/*
 * Turns the bytes of a page into a small JPEG data URL. The header check comes first, so an
 * oversized picture is refused before a decoder allocates memory for its pixels. The page is then
 * decoded to RGB, resized and encoded again, and a failed check, decode or resize ends the work
 * with nullopt.
 */
#include "comic/comic_cover.hpp"

#include <stb/stb_image_resize.h>
#include <webp/decode.h>

#include <memory>

#include "comic/image_header.hpp"
#include "library/cover_image.hpp"
#include "library/data_url.hpp"

namespace pelio::comic {
namespace {

// libwebp allocates the decoded pixels itself, so they go back through WebPFree and not through
// delete.
struct WebPPixelsFree {
  void operator()(uint8_t* pixels) const { ::WebPFree(pixels); }
};

// JPEG, PNG and GIF through the library's decoder; WebP through libwebp.
std::optional<library::RgbPixels> decode_page(std::string_view bytes) {
  if (auto picture = library::decode_image(bytes)) return picture;
  int width = 0, height = 0;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  std::unique_ptr<uint8_t, WebPPixelsFree> pixels(WebPDecodeRGB(data, bytes.size(), &width, &height));
  if (!pixels || width <= 0 || height <= 0) return std::nullopt;
  library::RgbPixels picture{width, height, {}};
  // Three bytes per pixel with no padding between rows; size_t(width) makes the product a size_t
  // before it can overflow an int.
  picture.pixels.assign(pixels.get(), pixels.get() + size_t(width) * height * 3);
  return picture;
}

}  // namespace

std::optional<std::string> comic_cover_data_url(std::string_view first_page) {
  if (!page_size_acceptable(first_page)) return std::nullopt;
  const auto picture = decode_page(first_page);
  if (!picture) return std::nullopt;
  library::RgbPixels cover{library::kCoverWidth, library::kCoverHeight, {}};
  cover.pixels.resize(size_t(cover.width) * cover.height * 3);
  // A stride of 0 means tightly packed rows, which both buffers have; the cover's holds 200 * 280
  // * 3 = 168,000 bytes.
  if (!stbir_resize_uint8(picture->pixels.data(), picture->width, picture->height, 0, cover.pixels.data(), cover.width,
                          cover.height, 0, 3))
    return std::nullopt;
  return library::make_data_url("image/jpeg", library::encode_jpeg(cover, kComicCoverQuality));
}

}  // namespace pelio::comic
