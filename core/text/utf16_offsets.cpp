/*
 * Counts UTF-16 units from UTF-8 lead bytes alone, resuming where the previous call stopped.
 */
#include "text/utf16_offsets.hpp"

#include <stdexcept>

namespace pelio::text {

size_t Utf16OffsetCounter::at(size_t byte_offset) {
  if (byte_offset < byte_ || byte_offset > text_.size()) throw std::logic_error("offsets must increase");
  for (; byte_ < byte_offset; ++byte_) {
    const auto b = static_cast<unsigned char>(text_[byte_]);
    // A character of four bytes needs a surrogate pair, hence two units.
    if ((b & 0xC0) != 0x80) units_ += b >= 0xF0 ? 2 : 1;  // lead bytes only
  }
  return units_;
}

}  // namespace pelio::text
