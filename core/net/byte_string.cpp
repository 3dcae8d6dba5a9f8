#include "net/byte_string.hpp"

#include <algorithm>

#include "util/utf.hpp"

namespace pelio::net {

std::string byte_string_to_text(std::string_view bytes) {
  std::u16string units(bytes.size(), u'\0');
  std::transform(bytes.begin(), bytes.end(), units.begin(),
                 [](char byte) { return static_cast<char16_t>(static_cast<unsigned char>(byte)); });
  return util::utf16_to_utf8(units);
}

std::optional<std::string> text_to_byte_string(std::string_view utf8) {
  const std::u16string units = util::utf8_to_utf16(utf8);
  if (std::any_of(units.begin(), units.end(), [](char16_t unit) { return unit > 0xFF; })) return std::nullopt;
  return std::string(units.begin(), units.end());
}

}  // namespace pelio::net
