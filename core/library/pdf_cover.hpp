#pragma once
#include <string>

#include "shell/blob_store.hpp"

namespace pelio::library {

// The cover JPEG (200 x 280) of a PDF: its first page drawn by MuPDF at
// the smallest of 280 / page width, 400 / page height and 1.5, then scaled
// to fill and centred. Throws pdf::PdfOpenError for bytes that are not a
// readable PDF.
std::string make_pdf_cover(const shell::BlobPtr& pdf_bytes);

}  // namespace pelio::library
