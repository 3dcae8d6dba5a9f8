#pragma once
#include <mupdf/pdf.h>

#include <vector>

namespace pelio::pdf {

// The pages the page tree really holds, in order: the leaves met by walking
// its nodes, each node object once (so shared or looping branches cannot
// make the walk run away). A page listed twice counts twice, as in MuPDF.
// A branch that cannot be read adds no pages. The objects are borrowed from
// the document.
std::vector<pdf_obj*> page_tree_leaves(fz_context* ctx, pdf_document* pdf);

// Every object of the file that is a page dictionary, in object order: the
// pages of a file whose page tree is missing or holds none.
std::vector<pdf_obj*> scan_page_objects(fz_context* ctx, pdf_document* pdf);

// Makes the document's page tree one MuPDF can use, and returns the number
// of pages. A tree whose count, or whose page look-ups, disagree with the
// pages it holds (an absurd /Count, a loop) is replaced in memory by one
// flat node listing the pages it holds, or, when it holds none, the pages
// found by scanning the objects. Each moved page keeps the attributes it
// inherited. 0 when the file has no page at all.
int settle_page_tree(fz_context* ctx, pdf_document* pdf);

}  // namespace pelio::pdf
