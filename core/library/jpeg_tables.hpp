#pragma once
#include <string_view>

namespace pelio::library {

// Whether stb_image may be given these bytes: true for anything that is not
// a JPEG, and for a JPEG whose Huffman tables (DHT segments, wherever its
// markers put them) each hold at most 256 codes. The stb_image we build
// against writes a table's codes into fixed 256-entry arrays without that
// check, so a hostile table would overrun them.
bool jpeg_tables_fit_stb(std::string_view bytes);

}  // namespace pelio::library
