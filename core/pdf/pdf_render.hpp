#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "pdf/page_cookie.hpp"
#include "pdf/pdf_document.hpp"

namespace pelio::pdf {

// Bitmaps are never bigger than this, whatever the page box says: a page
// that would be larger at the asked scale is drawn at the largest scale
// that fits (about 40 megapixels, 120 MB of RGB; no side over 32767 pixels).
inline constexpr std::int64_t kMaxRenderPixels = 40'000'000;
inline constexpr int kMaxRenderSide = 32767;

// The scale at which a page of `box` is drawn when `requested` is asked for:
// `requested`, or less when the bitmap would break the caps above. Throws
// std::invalid_argument for a scale that is not a positive finite number
// and for a page without area.
float capped_scale(const PageBox& box, float requested);

struct RenderedPng {
  std::string png;
  int width = 0;
  int height = 0;
  float scale = 1;  // the scale used (less than asked when capped)
};

// Draws page `index` (0-based, annotations included) into an RGB bitmap
// without alpha at `scale` (1 = one pixel per point), capped as above, and
// encodes it as PNG. Throws PageAborted when drawing takes longer than `limit`.
RenderedPng render_page_png(PdfDocument& doc, int index, float scale,
                            std::chrono::milliseconds limit = kPageTimeLimit);

// RGB pixels, three bytes a pixel, rows without padding.
struct RgbImage {
  int width = 0;
  int height = 0;
  float scale = 1;
  std::vector<std::uint8_t> pixels;
};

// Draws page `index` at the largest scale that fits the page into
// max_width x max_height pixels, but no more than `max_scale` (covers).
RgbImage render_page_to_fit(PdfDocument& doc, int index, int max_width, int max_height,
                            float max_scale = std::numeric_limits<float>::infinity());

}  // namespace pelio::pdf
