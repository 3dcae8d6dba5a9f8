/*
 * Puts a forwarding device in front of another MuPDF device so that a set abort flag stops page
 * work at the next drawing call. MuPDF calls the wrapper through its function pointers, and each
 * function finds the target and passes its arguments on unchanged. Drawing calls and the start of
 * clips, masks, groups and tiles go through live_target, which throws once the cookie asks to
 * stop. Their ends, layers, state changes and closing go through target_of and are not held back.
 */
#include "pdf/abort_device.hpp"

#include "pdf/mupdf_call.hpp"

namespace pelio::pdf {
namespace {

// MuPDF calls these from C and unwinds through them with longjmp: they hold
// no C++ objects and throw only through fz_throw.
struct AbortDevice {
  fz_device super;  // first: MuPDF sees an AbortDevice as an fz_device
  // Both pointers are borrowed: no drop callback is set for this device, so freeing it releases
  // neither.
  fz_device* target;
  const fz_cookie* cookie;
};

// The cast is valid only because super is the first member. There is no abort check, so this is
// for calls that must get through after a stop.
fz_device* target_of(fz_device* dev) { return reinterpret_cast<AbortDevice*>(dev)->target; }

// The target of a drawing call, or an abort when the work must stop.
fz_device* live_target(fz_context* ctx, fz_device* dev) {
  const auto* self = reinterpret_cast<AbortDevice*>(dev);
  // fz_throw does not return. The forwarders call live_target while building their argument list,
  // so on a stop the target's function is not entered at all.
  if (self->cookie->abort) fz_throw(ctx, FZ_ERROR_ABORT, "page work stopped");
  return self->target;
}

void close_device(fz_context* ctx, fz_device* dev) { fz_close_device(ctx, target_of(dev)); }

void fill_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm,
               fz_colorspace* space, const float* color, float alpha, fz_color_params params) {
  fz_fill_path(ctx, live_target(ctx, dev), path, even_odd, ctm, space, color, alpha, params);
}
void stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                 fz_colorspace* space, const float* color, float alpha, fz_color_params params) {
  fz_stroke_path(ctx, live_target(ctx, dev), path, stroke, ctm, space, color, alpha, params);
}
// On a stop the throw comes before the target has pushed this clip, so the target has none to pop
// for it.
void clip_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm, fz_rect scissor) {
  fz_clip_path(ctx, live_target(ctx, dev), path, even_odd, ctm, scissor);
}
void clip_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                      fz_matrix ctm, fz_rect scissor) {
  fz_clip_stroke_path(ctx, live_target(ctx, dev), path, stroke, ctm, scissor);
}
void fill_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* space,
               const float* color, float alpha, fz_color_params params) {
  fz_fill_text(ctx, live_target(ctx, dev), text, ctm, space, color, alpha, params);
}
void stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                 fz_colorspace* space, const float* color, float alpha, fz_color_params params) {
  fz_stroke_text(ctx, live_target(ctx, dev), text, stroke, ctm, space, color, alpha, params);
}
void clip_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
  fz_clip_text(ctx, live_target(ctx, dev), text, ctm, scissor);
}
void clip_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                      fz_matrix ctm, fz_rect scissor) {
  fz_clip_stroke_text(ctx, live_target(ctx, dev), text, stroke, ctm, scissor);
}
// Invisible text paints nothing but is still page work, so a long run of it can be stopped too.
void ignore_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  fz_ignore_text(ctx, live_target(ctx, dev), text, ctm);
}
void fill_shade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params params) {
  fz_fill_shade(ctx, live_target(ctx, dev), shade, ctm, alpha, params);
}
void fill_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha, fz_color_params params) {
  fz_fill_image(ctx, live_target(ctx, dev), image, ctm, alpha, params);
}
void fill_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* space,
                     const float* color, float alpha, fz_color_params params) {
  fz_fill_image_mask(ctx, live_target(ctx, dev), image, ctm, space, color, alpha, params);
}
void clip_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect scissor) {
  fz_clip_image_mask(ctx, live_target(ctx, dev), image, ctm, scissor);
}
// The abort check is on the opening call alone; end_mask skips it, so a mask the target has
// already begun can still be ended.
void begin_mask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* space,
                const float* backdrop, fz_color_params params) {
  fz_begin_mask(ctx, live_target(ctx, dev), area, luminosity, space, backdrop, params);
}
void begin_group(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* space, int isolated, int knockout,
                 int blendmode, float alpha) {
  fz_begin_group(ctx, live_target(ctx, dev), area, space, isolated, knockout, blendmode, alpha);
}
int begin_tile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep, float ystep, fz_matrix ctm,
               int id) {
  // The result must go back to the caller: a nonzero value says the target has the tile cached,
  // and its content is then not drawn again.
  return fz_begin_tile_id(ctx, live_target(ctx, dev), area, view, xstep, ystep, ctm, id);
}

// Ends of what was begun always reach the target, so its stack stays whole.
void pop_clip(fz_context* ctx, fz_device* dev) { fz_pop_clip(ctx, target_of(dev)); }
void end_mask(fz_context* ctx, fz_device* dev) { fz_end_mask(ctx, target_of(dev)); }
void end_group(fz_context* ctx, fz_device* dev) { fz_end_group(ctx, target_of(dev)); }
void end_tile(fz_context* ctx, fz_device* dev) { fz_end_tile(ctx, target_of(dev)); }
// This and the colour space call below set state and draw nothing, so they skip the check.
void render_flags(fz_context* ctx, fz_device* dev, int set, int clear) { fz_render_flags(ctx, target_of(dev), set, clear); }
void set_default_colorspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* spaces) {
  fz_set_default_colorspaces(ctx, target_of(dev), spaces);
}
// Begin and end of a layer both pass unchecked, so a stop cannot let one through without the
// other.
void begin_layer(fz_context* ctx, fz_device* dev, const char* name) { fz_begin_layer(ctx, target_of(dev), name); }
void end_layer(fz_context* ctx, fz_device* dev) { fz_end_layer(ctx, target_of(dev)); }

}  // namespace

DeviceHandle new_abort_device(fz_context* ctx, fz_device* target, const fz_cookie* cookie) {
  AbortDevice* self = nullptr;
  // The allocation may fail, which MuPDF reports by a longjmp and mupdf_call turns into a C++
  // exception. self is therefore set whenever the next line is reached.
  mupdf_call(ctx, [&]() noexcept { self = fz_new_derived_device(ctx, AbortDevice); });
  self->target = target;
  self->cookie = cookie;
  fz_device& dev = self->super;
  // MuPDF reads hints from the device it is given, here the wrapper. They are copied once, so a
  // later change on the target is not seen.
  dev.hints = target->hints;
  dev.flags = target->flags;
  // The new device starts zeroed and MuPDF skips a callback that is null, so a call reaches the
  // target only if its forwarder is assigned here.
  dev.close_device = close_device;
  dev.fill_path = fill_path;
  dev.stroke_path = stroke_path;
  dev.clip_path = clip_path;
  dev.clip_stroke_path = clip_stroke_path;
  dev.fill_text = fill_text;
  dev.stroke_text = stroke_text;
  dev.clip_text = clip_text;
  dev.clip_stroke_text = clip_stroke_text;
  dev.ignore_text = ignore_text;
  dev.fill_shade = fill_shade;
  dev.fill_image = fill_image;
  dev.fill_image_mask = fill_image_mask;
  dev.clip_image_mask = clip_image_mask;
  dev.pop_clip = pop_clip;
  dev.begin_mask = begin_mask;
  dev.end_mask = end_mask;
  dev.begin_group = begin_group;
  dev.end_group = end_group;
  dev.begin_tile = begin_tile;
  dev.end_tile = end_tile;
  dev.render_flags = render_flags;
  dev.set_default_colorspaces = set_default_colorspaces;
  dev.begin_layer = begin_layer;
  dev.end_layer = end_layer;
  // super lies at the start of the AbortDevice, so this is also the address of the whole block
  // that MuPDF frees.
  return DeviceHandle(ctx, &dev);
}

}  // namespace pelio::pdf
