// A comic page's image: the size read from its header alone (JPEG, PNG,
// GIF, BMP, WebP, AVIF), the limits checked on it, and the cover made from
// it (decoded through stb_image or libwebp, then scaled).
#include "comic/comic_cover.hpp"
#include "comic/image_header.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = pelio::fuzz::as_text(data, size);
  const auto header = pelio::comic::image_header_size(bytes);
  const bool acceptable = pelio::comic::page_size_acceptable(bytes);
  if (acceptable && !header) pelio::fuzz::fail("a page accepted without a readable header");
  if (acceptable && (header->width == 0 || header->height == 0 || header->width > pelio::comic::kMaxPageSide ||
                     header->height > pelio::comic::kMaxPageSide ||
                     uint64_t(header->width) * header->height > pelio::comic::kMaxPagePixels))
    pelio::fuzz::fail("a page accepted past the size limits");
  // Large pictures decode slowly under the sanitizers without reaching new code.
  if (acceptable && uint64_t(header->width) * header->height <= 4'000'000) {
    (void)pelio::comic::comic_cover_data_url(bytes);
  }
  return 0;
}
