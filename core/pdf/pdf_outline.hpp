#pragma once
#include <string>
#include <vector>

#include "pdf/pdf_document.hpp"

namespace pelio::pdf {

struct OutlineItem {
  std::string title;
  int page = -1;  // 0-based target page, -1 when the item has none
  std::vector<OutlineItem> children;
};

// Outlines nest no deeper than this; deeper items are left out, which keeps
// a hostile file from exhausting the stack.
inline constexpr int kMaxOutlineDepth = 32;

// The document's outline as a tree; empty when it has none or it cannot be read.
std::vector<OutlineItem> load_outline(PdfDocument& doc);

}  // namespace pelio::pdf
