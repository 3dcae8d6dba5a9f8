/*
 * Runs a page into a MuPDF device to get either its structured text or its picture. Both entry
 * points create the output object, create a device that writes into it, and hand that device to
 * run_into, which runs the page and closes the device. The output is returned only after that
 * close.
 */
#include "pdf/page_run.hpp"

#include "pdf/abort_device.hpp"
#include "pdf/mupdf_call.hpp"

namespace pelio::pdf {
namespace {

// Runs the page through `device` and closes it, so its output is complete.
// With a cookie, every drawing call looks at it too (see new_abort_device).
void run_into(fz_context* ctx, fz_page* page, fz_device* device, fz_cookie* cookie) {
  DeviceHandle checked;
  if (cookie) checked = new_abort_device(ctx, device, cookie);
  fz_device* entry = cookie ? checked.get() : device;
  mupdf_call(ctx, [&]() noexcept {
    // The identity matrix, because the draw device already carries the scale; text stays in page
    // units.
    fz_run_page(ctx, page, entry, fz_identity, cookie);
    fz_close_device(ctx, entry);
  });
}

}  // namespace

StextPageHandle page_stext(fz_context* ctx, fz_page* page, int flags, fz_cookie* cookie) {
  fz_stext_page* raw_text = nullptr;
  mupdf_call(ctx, [&]() noexcept { raw_text = fz_new_stext_page(ctx, fz_bound_page(ctx, page)); });
  StextPageHandle text(ctx, raw_text);
  fz_device* raw_device = nullptr;
  mupdf_call(ctx, [&]() noexcept {
    fz_stext_options options{};
    options.flags = flags | FZ_STEXT_MEDIABOX_CLIP;
    raw_device = fz_new_stext_device(ctx, text.get(), &options);
  });
  DeviceHandle device(ctx, raw_device);
  run_into(ctx, page, device.get(), cookie);
  return text;
}

PixmapHandle page_pixmap(fz_context* ctx, fz_page* page, float scale, fz_cookie* cookie) {
  const fz_matrix ctm = fz_scale(scale, scale);
  fz_pixmap* raw_pixmap = nullptr;
  mupdf_call(ctx, [&]() noexcept {
    // The scaled bounds become whole pixels: at scale 1.5 a 612 x 792 page gives 918 x 1188.
    const fz_irect box = fz_round_rect(fz_transform_rect(fz_bound_page(ctx, page), ctm));
    raw_pixmap = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), box, nullptr, 0);
    // A new pixmap's samples are not set and the page paints only its own marks, so the paper must
    // be made white first.
    fz_clear_pixmap_with_value(ctx, raw_pixmap, 0xFF);
  });
  PixmapHandle pixmap(ctx, raw_pixmap);
  fz_device* raw_device = nullptr;
  mupdf_call(ctx, [&]() noexcept { raw_device = fz_new_draw_device(ctx, ctm, pixmap.get()); });
  DeviceHandle device(ctx, raw_device);
  run_into(ctx, page, device.get(), cookie);
  return pixmap;
}

}  // namespace pelio::pdf
