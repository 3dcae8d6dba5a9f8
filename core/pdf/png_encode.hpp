#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace pelio::pdf {

// Encodes 8-bit RGB pixels (`stride` bytes from one row to the next) as a
// PNG, favouring speed over size: page images are made for one showing, and
// libpng's fast setting (no row filters, a quick zlib level) writes them
// several times faster than zlib's default for about a tenth more bytes.
// Throws std::runtime_error when libpng fails.
std::string encode_rgb_png(const std::uint8_t* pixels, int width, int height, std::size_t stride);

}  // namespace pelio::pdf
