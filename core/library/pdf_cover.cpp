#include "library/pdf_cover.hpp"

#include "library/cover_image.hpp"
#include "pdf/pdf_document.hpp"
#include "pdf/pdf_render.hpp"

namespace pelio::library {

std::string make_pdf_cover(const shell::BlobPtr& pdf_bytes) {
  constexpr int kFirstPageMaxWidth = 280;
  constexpr int kFirstPageMaxHeight = 400;
  constexpr float kFirstPageMaxScale = 1.5f;
  const auto doc = pdf::PdfDocument::open(pdf_bytes);
  auto page = pdf::render_page_to_fit(*doc, 0, kFirstPageMaxWidth, kFirstPageMaxHeight, kFirstPageMaxScale);
  return cover_jpeg(RgbPixels{page.width, page.height, std::move(page.pixels)});
}

}  // namespace pelio::library
