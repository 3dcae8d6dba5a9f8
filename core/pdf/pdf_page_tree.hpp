#pragma once
#include <mupdf/pdf.h>

namespace pelio::pdf {

// The number of pages the page tree really holds, counted by walking its
// nodes, each node object once (so shared or looping branches cannot make
// the walk run away). Stops counting once `enough` pages are found. A
// branch that cannot be read adds no pages. Throws MupdfError only when the
// tree's root cannot be read at all.
long long count_page_tree_leaves(fz_context* ctx, pdf_document* pdf, long long enough);

}  // namespace pelio::pdf
