#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelio::comic {

inline constexpr int kComicCoverQuality = 80;

// A comic's cover from its first page (JPEG, PNG, GIF or WebP): the picture
// stretched to exactly 200 x 280 (no cropping) as a JPEG data URL. nullopt
// when the page is refused by its header size or does not decode (AVIF).
std::optional<std::string> comic_cover_data_url(std::string_view first_page);

}  // namespace pelio::comic
