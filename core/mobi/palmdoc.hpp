#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace pelio::mobi {

// PalmDOC (LZ77) decompression of one text record, byte for byte: literals,
// runs copied as they are, back-references (copied one byte at a time, so a
// short distance repeats), and blank-plus-character pairs. A back-reference
// before the start of the output, of distance 0, or onto a 0x00 byte gives
// a blank. Output stops growing at `limit` bytes. Returns raw bytes; the
// book's encoding decides how they read.
std::string decompress_palmdoc(std::string_view record, size_t limit = 1u << 20);

}  // namespace pelio::mobi
