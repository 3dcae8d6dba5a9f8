#include "comic/comic_cover.hpp"

#include <stb/stb_image_resize.h>

#include "comic/image_header.hpp"
#include "library/cover_image.hpp"
#include "library/data_url.hpp"

namespace pelio::comic {

std::optional<std::string> comic_cover_data_url(std::string_view first_page) {
  if (!page_size_acceptable(first_page)) return std::nullopt;
  const auto picture = library::decode_image(first_page);
  if (!picture) return std::nullopt;
  library::RgbPixels cover{library::kCoverWidth, library::kCoverHeight, {}};
  cover.pixels.resize(size_t(cover.width) * cover.height * 3);
  if (!stbir_resize_uint8(picture->pixels.data(), picture->width, picture->height, 0, cover.pixels.data(), cover.width,
                          cover.height, 0, 3))
    return std::nullopt;
  return library::make_data_url("image/jpeg", library::encode_jpeg(cover, kComicCoverQuality));
}

}  // namespace pelio::comic
