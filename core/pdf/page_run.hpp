#pragma once
#include "pdf/mupdf_handles.hpp"

namespace pelio::pdf {

// The structured text of a page as the page shows it: its content and the
// annotations and form fields it draws, without characters that lie wholly
// outside the page bounds (the crop box). `flags` adds fz_stext options.
StextPageHandle page_stext(fz_context* ctx, fz_page* page, int flags, fz_cookie* cookie);

// Draws a page, annotations included, into an RGB pixmap without alpha.
PixmapHandle page_pixmap(fz_context* ctx, fz_page* page, float scale, fz_cookie* cookie);

}  // namespace pelio::pdf
