#pragma once
#include <cstddef>

namespace pelio::text {

// A half-open range [start, end) of UTF-16 code units in a text.
struct TextSpan {
  size_t start = 0;
  size_t end = 0;
  bool operator==(const TextSpan&) const = default;
};

}  // namespace pelio::text
