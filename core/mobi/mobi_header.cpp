#include "mobi/mobi_header.hpp"

#include "mobi/palm_database.hpp"

namespace pelio::mobi {
namespace {

constexpr size_t kMobiHeaderStart = 16;
constexpr uint32_t kExthFlag = 0x40;
constexpr size_t kExtraFlagsMinHeaderLength = 0xE4;
constexpr size_t kMaxExthRecords = 4096;

void read_exth(std::string_view record0, size_t start, MobiHeader& header) {
  // The MOBI header's length, which places EXTH, may point anywhere.
  if (start > record0.size() || record0.substr(start, 4) != "EXTH") return;
  const uint32_t length = read_u32(record0, start + 4);
  const uint32_t count = read_u32(record0, start + 8);
  const size_t end = std::min<size_t>(record0.size(), size_t(start) + length);
  size_t at = start + 12;
  for (uint32_t i = 0; i < count && i < kMaxExthRecords && at + 8 <= end; ++i) {
    const uint32_t type = read_u32(record0, at);
    const uint32_t size = read_u32(record0, at + 4);
    if (size < 8 || size > end - at) break;
    header.exth.emplace(type, std::string(record0.substr(at + 8, size - 8)));
    at += size;
  }
}

// A number written backwards at the end of `data`: 7 bits a byte, the byte
// with the high bit set ends it.
size_t backward_number(std::string_view data) {
  size_t value = 0;
  unsigned shift = 0;
  for (size_t i = data.size(); i > 0 && shift < 28; --i) {
    const auto byte = static_cast<unsigned char>(data[i - 1]);
    value |= size_t(byte & 0x7F) << shift;
    shift += 7;
    if (byte & 0x80) break;
  }
  return value;
}

}  // namespace

std::optional<std::string> MobiHeader::exth_text(uint32_t type) const {
  const auto found = exth.find(type);
  if (found == exth.end()) return std::nullopt;
  return found->second;
}

std::optional<uint32_t> MobiHeader::exth_number(uint32_t type) const {
  const auto found = exth.find(type);
  if (found == exth.end() || found->second.size() != 4) return std::nullopt;
  return read_u32(found->second, 0);
}

MobiHeader parse_mobi_header(std::string_view record0) {
  MobiHeader header;
  header.compression = read_u16(record0, 0);
  header.text_record_count = read_u16(record0, 8);
  header.text_record_size = read_u16(record0, 10);
  header.encryption = read_u16(record0, 12);
  if (record0.substr(kMobiHeaderStart, 4) != "MOBI") return header;
  header.has_mobi_header = true;
  const uint32_t length = read_u32(record0, 20);
  if (const uint32_t encoding = read_u32(record0, 28)) header.encoding = encoding;
  header.version = read_u32(record0, 36);
  const uint32_t name_offset = read_u32(record0, 84);
  const uint32_t name_length = read_u32(record0, 88);
  if (name_offset < record0.size()) header.full_name = std::string(record0.substr(name_offset, name_length));
  header.first_image_record = length >= 96 ? read_u32(record0, 108) : 0xFFFFFFFF;
  if (length >= kExtraFlagsMinHeaderLength) header.extra_flags = read_u16(record0, 0xF2);
  if (length >= 116 && (read_u32(record0, 128) & kExthFlag)) read_exth(record0, kMobiHeaderStart + length, header);
  return header;
}

size_t trailing_entries_size(std::string_view record, uint16_t extra_flags) {
  size_t size = 0;
  for (unsigned flags = extra_flags >> 1; flags != 0 && size < record.size(); flags >>= 1) {
    if (flags & 1) size += backward_number(record.substr(0, record.size() - size));
  }
  if ((extra_flags & 1) && size < record.size()) size += (static_cast<unsigned char>(record[record.size() - size - 1]) & 3) + 1;
  return std::min(size, record.size());
}

}  // namespace pelio::mobi
