/*
 * Finds an image's dimensions from its leading bytes and decides whether it may be decoded. WebP
 * and AVIF are recognised by their container marks and read by hand here; everything else goes to
 * stb's header reader. page_size_acceptable then holds the result against the limits, and an
 * unreadable header counts as a refusal.
 */
#include "comic/image_header.hpp"

#include <stb/stb_image.h>

#include <climits>

#include "library/jpeg_tables.hpp"

namespace pelio::comic {
namespace {

// Goes through unsigned char so that 0xFF becomes 255 and is not sign-extended where char is
// signed.
uint32_t byte_at(std::string_view bytes, size_t i) { return static_cast<unsigned char>(bytes[i]); }

uint32_t le24(std::string_view bytes, size_t at) {
  return byte_at(bytes, at) | (byte_at(bytes, at + 1) << 8) | (byte_at(bytes, at + 2) << 16);
}

uint32_t be32(std::string_view bytes, size_t at) {
  return (byte_at(bytes, at) << 24) | (byte_at(bytes, at + 1) << 16) | (byte_at(bytes, at + 2) << 8) |
         byte_at(bytes, at + 3);
}

std::optional<PixelSize> webp_size(std::string_view bytes) {
  // The furthest byte read below is number 29, so this one check covers the three layouts.
  if (bytes.size() < 30) return std::nullopt;
  const std::string_view chunk = bytes.substr(12, 4);
  // The extended header stores each side less one in 24 bits: a stored 799 means 800 pixels.
  if (chunk == "VP8X") return PixelSize{le24(bytes, 24) + 1, le24(bytes, 27) + 1};
  if (chunk == "VP8L" && byte_at(bytes, 20) == 0x2F) {
    // Lossless files pack both sides, each less one, into 14 bits apiece, the width lowest.
    const uint32_t bits = byte_at(bytes, 21) | (byte_at(bytes, 22) << 8) | (byte_at(bytes, 23) << 16) |
                          (byte_at(bytes, 24) << 24);
    return PixelSize{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
  }
  // Lossy files store the sides as they are in 14 bits; the mask drops the two scaling bits above
  // them.
  if (chunk == "VP8 " && bytes.substr(23, 3) == "\x9D\x01\x2A")
    return PixelSize{(byte_at(bytes, 26) | (byte_at(bytes, 27) << 8)) & 0x3FFF,
                     (byte_at(bytes, 28) | (byte_at(bytes, 29) << 8)) & 0x3FFF};
  return std::nullopt;
}

// The largest image spatial extent ("ispe") property in the file's metadata.
std::optional<PixelSize> avif_size(std::string_view bytes) {
  std::optional<PixelSize> largest;
  const std::string_view head = bytes.substr(0, std::min<size_t>(bytes.size(), 1 << 16));
  // Searches the first 64 KiB for the box name instead of walking the boxes. Width and height
  // follow 8 and 12 bytes after the name, big-endian. The largest area wins, since a file may
  // describe several images.
  for (size_t at = head.find("ispe"); at != std::string_view::npos; at = head.find("ispe", at + 4)) {
    if (at + 16 > bytes.size()) break;
    const PixelSize size{be32(bytes, at + 8), be32(bytes, at + 12)};
    if (!largest || uint64_t(size.width) * size.height > uint64_t(largest->width) * largest->height) largest = size;
  }
  return largest;
}

}  // namespace

std::optional<PixelSize> image_header_size(std::string_view bytes) {
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return webp_size(bytes);
  if (bytes.size() >= 12 && bytes.substr(4, 4) == "ftyp") return avif_size(bytes);
  // stb takes the length as an int, and the JPEG tables must pass their check before stb sees the
  // bytes.
  if (bytes.empty() || bytes.size() > size_t(INT_MAX) || !library::jpeg_tables_fit_stb(bytes)) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &width, &height,
                             &channels) ||
      width <= 0 || height <= 0)
    return std::nullopt;
  return PixelSize{uint32_t(width), uint32_t(height)};
}

bool page_size_acceptable(std::string_view bytes) {
  const auto size = image_header_size(bytes);
  // Both limits count: 20,000 x 2,500 is exactly 50,000,000 pixels and passes, 20,000 x 2,501 does
  // not. The product is taken in 64 bits so it cannot wrap.
  return size && size->width > 0 && size->height > 0 && size->width <= kMaxPageSide && size->height <= kMaxPageSide &&
         uint64_t(size->width) * size->height <= kMaxPagePixels;
}

}  // namespace pelio::comic
