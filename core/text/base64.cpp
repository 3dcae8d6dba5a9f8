/*
 * Encodes bytes as base64 in one pass: each full group of three bytes becomes four characters, and
 * one or two bytes left over become a last group filled up with "=".
 */
#include "text/base64.hpp"

#include <cstdint>

namespace pelio::text {

std::string base64_encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Going through unsigned char keeps bytes from 0x80 up from being sign-extended over their
  // neighbours in v.
  const auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    // Absent bytes count as zero bits: the single byte "M" (77) gives indexes 19 and 16, so
    // "TQ==".
    const uint32_t v = at(i) << 16 | (two ? at(i + 1) << 8 : 0);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += two ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace pelio::text
