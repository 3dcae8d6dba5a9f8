#pragma once
#include <cstddef>
#include <string_view>

namespace pelio::text {

// Turns byte offsets into a (valid) UTF-8 text into UTF-16 offsets, the
// string indices the page uses. Offsets must be asked for in increasing
// order; each call only counts the bytes since the previous one.
class Utf16OffsetCounter {
 public:
  explicit Utf16OffsetCounter(std::string_view utf8) : text_(utf8) {}
  size_t at(size_t byte_offset);

 private:
  std::string_view text_;
  size_t byte_ = 0;
  size_t units_ = 0;
};

}  // namespace pelio::text
