/*
 * Draws one page into an RGB pixmap and hands it out as a PNG or as packed pixels. Both ways go
 * through draw_page, which measures the page first and gives its bounds to a callback, so the
 * scale is settled before anything is drawn. Both callbacks end in capped_scale, which refuses a
 * page it cannot bring within the size caps.
 */
#include "pdf/pdf_render.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "pdf/mupdf_call.hpp"
#include "pdf/page_run.hpp"
#include "pdf/png_encode.hpp"

namespace pelio::pdf {
namespace {

// The box in whole pixels, so that the caps are tested after rounding: a side from 0 to 10.5 at
// scale 1 counts as 11 pixels.
fz_irect pixel_box(const PageBox& box, float scale) {
  return fz_round_rect(fz_transform_rect(fz_rect{box.x0, box.y0, box.x1, box.y1}, fz_scale(scale, scale)));
}

// Both tests are needed: 20000 x 20000 passes on its sides but has 400 million pixels, while 40000
// x 100 has only 4 million but one side too long.
bool within_caps(const fz_irect& pixels) {
  const std::int64_t width = pixels.x1 - pixels.x0;
  const std::int64_t height = pixels.y1 - pixels.y0;
  return width <= kMaxRenderSide && height <= kMaxRenderSide && width * height <= kMaxRenderPixels;
}

struct DrawnPage {
  PixmapHandle pixmap;
  float scale;
};

// Loads the page, lets `choose_scale` pick the scale from its bounds, and
// draws it into an RGB pixmap without alpha.
template <class ChooseScale>
DrawnPage draw_page(PdfDocument& doc, int index, std::chrono::milliseconds limit, ChooseScale&& choose_scale) {
  check_page_index(doc, index);
  return doc.with_document([&](fz_context* ctx, fz_document* document) {
    fz_page* raw_page = nullptr;
    mupdf_call(ctx, [&]() noexcept { raw_page = fz_load_page(ctx, document, index); });
    PageHandle page(ctx, raw_page);
    fz_rect bounds{};
    mupdf_call(ctx, [&]() noexcept { bounds = fz_bound_page(ctx, page.get()); });
    const float scale = choose_scale(PageBox{bounds.x0, bounds.y0, bounds.x1, bounds.y1});
    // The cookie watches the time limit and the document's closed flag while the page is drawn.
    PageCookie cookie(limit, &doc.closed());
    PixmapHandle pixmap =
        cookie.run("Drawing the page", [&] { return page_pixmap(ctx, page.get(), scale, cookie.get()); });
    return DrawnPage{std::move(pixmap), scale};
  });
}

}  // namespace

float capped_scale(const PageBox& box, float requested) {
  if (!std::isfinite(requested) || requested <= 0) throw std::invalid_argument("The scale must be a positive number");
  // Written as negated comparisons so that a NaN side is refused as well.
  if (!(box.width() > 0) || !(box.height() > 0)) throw std::invalid_argument("The page has no area");
  float scale = requested;
  // A 10000 x 10000 box at scale 1 shrinks by sqrt(0.4) * 0.999, about 0.6318, which gives 6319
  // pixels a side, or 39.9 million, and the loop ends after one round. The 1.0 in the minimum
  // keeps a round from enlarging the scale when only rounding broke a cap.
  for (int attempt = 0; attempt < 64 && !within_caps(pixel_box(box, scale)); ++attempt) {
    const double width = static_cast<double>(box.width()) * scale;
    const double height = static_cast<double>(box.height()) * scale;
    const double shrink = std::min({std::sqrt(kMaxRenderPixels / (width * height)), kMaxRenderSide / width,
                                    kMaxRenderSide / height, 1.0});
    // Rounding of the pixel box can still overshoot by a pixel: shrink a hair more each round.
    scale = static_cast<float>(scale * shrink * 0.999);
  }
  // Reached with a bad scale when it has shrunk to zero or 64 rounds were not enough.
  if (!(scale > 0) || !within_caps(pixel_box(box, scale))) throw std::invalid_argument("The page is too large to draw");
  return scale;
}

RenderedPng render_page_png(PdfDocument& doc, int index, float scale, std::chrono::milliseconds limit) {
  auto [pixmap, used] = draw_page(doc, index, limit, [scale](const PageBox& box) { return capped_scale(box, scale); });
  // Encoding needs only the pixmap, so the document is free again meanwhile.
  fz_context* ctx = thread_context();
  const int width = fz_pixmap_width(ctx, pixmap.get());
  const int height = fz_pixmap_height(ctx, pixmap.get());
  std::string png = encode_rgb_png(fz_pixmap_samples(ctx, pixmap.get()), width, height,
                                   static_cast<size_t>(fz_pixmap_stride(ctx, pixmap.get())));
  return {std::move(png), width, height, used};
}

RgbImage render_page_to_fit(PdfDocument& doc, int index, int max_width, int max_height, float max_scale) {
  if (max_width <= 0 || max_height <= 0) throw std::invalid_argument("The target size must be positive");
  auto [pixmap, used] = draw_page(doc, index, kPageTimeLimit, [&](const PageBox& box) {
    // Checked before the divisions below, which need sides above zero.
    if (!(box.width() > 0) || !(box.height() > 0)) throw std::invalid_argument("The page has no area");
    // A 600 x 800 page for a 300 x 300 target gets min(0.5, 0.375) = 0.375 and comes out at 225 x
    // 300. An infinite max_scale has no effect on the minimum.
    return capped_scale(box, std::min({max_width / box.width(), max_height / box.height(), max_scale}));
  });

  fz_context* ctx = thread_context();
  RgbImage image;
  image.width = fz_pixmap_width(ctx, pixmap.get());
  image.height = fz_pixmap_height(ctx, pixmap.get());
  image.scale = used;
  const size_t row = static_cast<size_t>(image.width) * 3;
  const size_t stride = static_cast<size_t>(fz_pixmap_stride(ctx, pixmap.get()));
  const unsigned char* samples = fz_pixmap_samples(ctx, pixmap.get());
  image.pixels.resize(row * static_cast<size_t>(image.height));
  // Copied row by row because the pixmap's stride may be wider than the three bytes a pixel that
  // the packed image keeps.
  for (int y = 0; y < image.height; ++y)
    std::memcpy(image.pixels.data() + row * y, samples + stride * y, row);
  return image;
}

}  // namespace pelio::pdf
