#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace pelio::comic {

struct PixelSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// Width and height read from an image's header alone (JPEG, PNG, GIF, BMP,
// WebP, AVIF), before anything is decoded; nullopt when the header cannot
// be read.
std::optional<PixelSize> image_header_size(std::string_view bytes);

// Pages larger than this are refused before any decoder sees them.
inline constexpr uint64_t kMaxPagePixels = 50'000'000;
inline constexpr uint32_t kMaxPageSide = 20'000;

// Whether a page's header is readable and within the limits.
bool page_size_acceptable(std::string_view bytes);

}  // namespace pelio::comic
