#include "library/jpeg_tables.hpp"

#include <cstddef>
#include <cstdint>

namespace pelio::library {
namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kHuffmanTables = 0xC4;
constexpr size_t kMaxCodesPerTable = 256;

uint8_t at(std::string_view bytes, size_t i) { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0; }

// Markers without a length: TEM, the restart markers, start of image.
bool stands_alone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

// Each table of a DHT segment [begin, end): class/id byte, 16 counts, codes.
bool tables_fit(std::string_view bytes, size_t begin, size_t end) {
  for (size_t table = begin; table < end;) {
    size_t codes = 0;
    for (size_t i = 0; i < 16; ++i) codes += at(bytes, table + 1 + i);
    if (codes > kMaxCodesPerTable) return false;
    table += 17 + codes;
  }
  return true;
}

// Past the entropy-coded data that follows a scan header: to the next
// marker other than a stuffed 0xFF00 or a restart marker.
size_t skip_scan_data(std::string_view bytes, size_t from) {
  for (size_t i = from; i + 1 < bytes.size(); ++i) {
    if (at(bytes, i) != kMarker) continue;
    const uint8_t next = at(bytes, i + 1);
    if (next != 0x00 && next != kMarker && !(next >= 0xD0 && next <= 0xD7)) return i;
  }
  return bytes.size();
}

}  // namespace

bool jpeg_tables_fit_stb(std::string_view bytes) {
  // The decoder takes its start-of-image marker after any number of fill bytes.
  if (at(bytes, 0) != kMarker) return true;
  size_t pos = 1;
  while (pos < bytes.size() && at(bytes, pos) == kMarker) ++pos;
  if (at(bytes, pos) != 0xD8) return true;
  ++pos;
  while (pos < bytes.size()) {
    // Like the decoder, bytes between segments that are no marker are skipped.
    if (at(bytes, pos) != kMarker) {
      ++pos;
      continue;
    }
    while (at(bytes, pos) == kMarker && pos < bytes.size()) ++pos;  // fill bytes
    if (pos >= bytes.size()) break;
    const uint8_t marker = at(bytes, pos++);
    if (marker == kEndOfImage) break;
    if (marker == 0x00 || stands_alone(marker)) continue;
    const size_t length = size_t(at(bytes, pos)) << 8 | at(bytes, pos + 1);
    if (length < 2) {
      pos += 2;
      continue;
    }
    const size_t end = pos + length;
    if (marker == kHuffmanTables && !tables_fit(bytes, pos + 2, end)) return false;
    pos = marker == kStartOfScan ? skip_scan_data(bytes, end) : end;
  }
  return true;
}

}  // namespace pelio::library
