#pragma once
#include <string>
#include <string_view>

namespace pelio::text {

// Keeps the declarations of an inline style that only change how text and
// boxes look: an allow-list of properties, and no value that could load a
// resource or run code (url(), image-set(), expression(), escapes). Fixed
// or absolute positioning is dropped too, so a document cannot cover the
// reader's own controls.
std::string filter_style(std::string_view css);

// A presentation attribute value (SVG fill, stroke) that loads nothing but
// a fragment of the same document.
bool is_safe_paint_value(std::string_view value);

}  // namespace pelio::text
