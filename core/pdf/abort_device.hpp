#pragma once
#include "pdf/mupdf_handles.hpp"

namespace pelio::pdf {

// A device that passes every call on to `target` but first looks at
// `cookie`: once it asks to stop, every drawing call fails at once. MuPDF
// checks its cookie only between content operators; this reaches the
// drawing done inside one operator (the glyph procedures of a Type 3 font
// run straight onto the device, a form's or pattern's content …). The
// target and the cookie must outlive the device; closing it closes the target.
DeviceHandle new_abort_device(fz_context* ctx, fz_device* target, const fz_cookie* cookie);

}  // namespace pelio::pdf
