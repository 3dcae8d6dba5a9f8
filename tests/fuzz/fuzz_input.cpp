#include "fuzz_input.hpp"

#include <cstdio>
#include <cstdlib>

namespace pelio::fuzz {

void fail(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "Property broken: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) {
    const int shown = static_cast<int>(std::min<size_t>(detail.size(), 2000));
    std::fprintf(stderr, "In: %.*s\n", shown, detail.data());
  }
  std::abort();
}

}  // namespace pelio::fuzz
