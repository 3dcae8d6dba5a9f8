/*
 * Owning pointers that give cairo, Pango and GObject handles back through their libraries' own
 * functions. For surfaces, contexts and GObjects this drops one reference, so an object that
 * something else still references lives on.
 */
#pragma once
#include <cairo.h>
#include <glib-object.h>
#include <pango/pango.h>

#include <memory>

namespace pelio::print {

struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDeleter {
  void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};
// Fits any GObject type, since gpointer takes any object pointer.
struct GObjectDeleter {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct FontDescriptionDeleter {
  void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};

using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectDeleter>;
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;

}  // namespace pelio::print
