/*
 * Chooses a decoding from the byte-order mark at the start, drops the mark and produces valid
 * UTF-8; bytes without a mark are read as UTF-8. The blank test then walks text of that kind one
 * character at a time.
 */
#include "text/text_decoding.hpp"

#include "text/js_text.hpp"
#include "util/utf.hpp"

namespace pelio::text {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

std::string decode_utf16(std::string_view bytes, bool little_endian) {
  std::u16string units;
  units.reserve(bytes.size() / 2 + 1);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    // The bytes 41 00 give 0x0041 ("A") in little-endian order and 0x4100 in big-endian order.
    units += static_cast<char16_t>(little_endian ? (b << 8) | a : (a << 8) | b);
  }
  // utf16_to_utf8 turns unpaired surrogates into U+FFFD.
  std::string text = util::utf16_to_utf8(units);
  if (bytes.size() % 2 != 0) text += "\xEF\xBF\xBD";  // a dangling odd byte
  return text;
}

}  // namespace

std::string decode_text_bytes(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Bom)) return util::sanitize_utf8(bytes.substr(kUtf8Bom.size()));
  if (bytes.starts_with(kUtf16LeBom)) return decode_utf16(bytes.substr(2), true);
  if (bytes.starts_with(kUtf16BeBom)) return decode_utf16(bytes.substr(2), false);
  return util::sanitize_utf8(bytes);
}

bool is_blank(std::string_view utf8) {
  // Stops at the first visible character, so only blank files are read whole.
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      if (!is_js_space(lead)) return false;
      ++i;
      continue;
    }
    // The lead byte alone gives the length, which holds only for valid UTF-8: 0xE3 starts the
    // three bytes of U+3000.
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const std::u16string unit = util::utf8_to_utf16(utf8.substr(i, length));
    // A character above U+FFFF converts to two units and counts as visible, since no white space
    // lies up there.
    if (unit.size() != 1 || !is_js_space(unit[0])) return false;
    i += length;
  }
  return true;
}

}  // namespace pelio::text
