#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Shared by the fuzz targets: the input as text, and the one way a target
// reports a broken property (abort, so libFuzzer keeps the input).
namespace pelio::fuzz {

inline std::string_view as_text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] void fail(std::string_view what, std::string_view detail = {});

}  // namespace pelio::fuzz
