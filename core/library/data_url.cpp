/*
 * Builds base64 data URLs and takes image ones apart again. Decoding checks the scheme, the
 * header, the image type and the payload in turn, and the first that does not fit ends it with
 * nullopt.
 */
#include "library/data_url.hpp"

#include <array>
#include <cstdint>

#include "text/base64.hpp"
#include "util/ascii.hpp"

namespace pelio::library {
namespace {

constexpr std::array<std::string_view, 4> kImageTypes = {"image/jpeg", "image/png", "image/gif", "image/webp"};

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string make_data_url(std::string_view mime_type, std::string_view bytes) {
  std::string url = "data:";
  url.append(mime_type).append(";base64,").append(text::base64_encode(bytes));
  return url;
}

std::optional<std::string> base64_decode(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  std::string out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const char c : text) {
    const int value = base64_value(c);
    // Whitespace, or a '=' before the trailing padding, also ends the decode here.
    if (value < 0) return std::nullopt;
    // Each character adds six bits, and a byte is taken once eight are waiting. For "TQ", 19 and
    // 16 make 1232 with 12 bits; shifting right by 4 gives 77, "M", and the 4 bits left over are
    // dropped.
    buffer = (buffer << 6) | std::uint32_t(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

std::optional<DecodedImage> decode_image_data_url(std::string_view url) {
  constexpr std::string_view kScheme = "data:";
  if (url.size() < kScheme.size() || util::ascii_lower(url.substr(0, kScheme.size())) != kScheme) return std::nullopt;
  const auto comma = url.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // Only the header is lowercased. The payload is cut from the original `url` later, since case
  // matters in base64.
  const std::string header = util::ascii_lower(url.substr(kScheme.size(), comma - kScheme.size()));
  constexpr std::string_view kBase64 = ";base64";
  if (!header.ends_with(kBase64)) return std::nullopt;
  // Any other parameter stays in `mime`: "image/png;charset=x" matches no known type and is
  // refused.
  const std::string mime = header.substr(0, header.size() - kBase64.size());
  bool known = false;
  for (const auto type : kImageTypes) known = known || mime == type;
  if (!known) return std::nullopt;
  auto bytes = base64_decode(url.substr(comma + 1));
  if (!bytes || bytes->empty()) return std::nullopt;
  return DecodedImage{mime, std::move(*bytes)};
}

}  // namespace pelio::library
