#pragma once
#include <string>
#include <vector>

#include "pdf/page_cookie.hpp"
#include "pdf/pdf_document.hpp"

namespace pelio::pdf {

// One word of the text layer: its characters (with a trailing blank when a
// white-space character ended it) and the upright box holding their quads,
// in page units (points, the page's own coordinates).
struct WordBox {
  std::string text;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct PageWords {
  PageBox bounds;                            // the page bounds the boxes refer to
  std::vector<std::vector<WordBox>> lines;   // in reading order; lines without words are left out
};

// The words of page `index` (0-based), from structured text made with
// "preserve-spans", of the same text the extraction reads (annotations
// included, nothing outside the crop box). Words whose box has no width or
// no height are dropped. Throws PageAborted past `limit`.
PageWords page_words(PdfDocument& doc, int index, std::chrono::milliseconds limit = kPageTimeLimit);

}  // namespace pelio::pdf
