#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pelio::mobi::testing {

inline void put_u16(std::string& out, size_t at, uint32_t value) {
  out[at] = char(value >> 8);
  out[at + 1] = char(value);
}

inline void put_u32(std::string& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = char(value >> (24 - 8 * i));
}

inline std::string u32(uint32_t value) {
  std::string out(4, '\0');
  put_u32(out, 0, value);
  return out;
}

// A PalmDB file of the given records, offsets as the format writes them.
inline std::string palm_database(const std::vector<std::string>& records, const std::string& name = "Test_Book",
                                 const std::string& type_and_creator = "BOOKMOBI") {
  std::string out(78, '\0');
  out.replace(0, name.size(), name);
  out.replace(60, 8, type_and_creator);
  put_u16(out, 76, uint32_t(records.size()));
  size_t offset = 78 + 8 * records.size() + 2;
  for (size_t i = 0; i < records.size(); ++i) {
    std::string entry(8, '\0');
    put_u32(entry, 0, uint32_t(offset));
    put_u32(entry, 4, uint32_t(i * 2));
    out += entry;
    offset += records[i].size();
  }
  out += std::string(2, '\0');
  for (const std::string& record : records) out += record;
  return out;
}

// PalmDOC input that only copies: bytes 0x09-0x7F stand for themselves,
// every other byte travels in a one-byte run (code 0x01).
inline std::string palmdoc_literal(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x09 && b <= 0x7F) out.push_back(c);
    else out += std::string{'\x01', c};
  }
  return out;
}

// What a MOBI book's record 0 says, and the records that follow it.
struct MobiLayout {
  uint16_t compression = 2;
  uint16_t encryption = 0;
  uint32_t encoding = 1252;
  uint32_t version = 6;
  uint16_t extra_flags = 0;
  std::string full_name = "Full Name";
  std::multimap<uint32_t, std::string> exth;
  std::vector<std::string> text_records;   // as stored (already compressed)
  std::vector<std::string> huffcdic_records;  // after the text: HUFF, then CDIC
  std::vector<std::string> image_records;     // after those
};

// HUFF and CDIC records of a code where every byte is one 8-bit symbol:
// byte b is written as 255 - b, and dictionary entry b is b itself, stored
// uncompressed. Each table1 entry says "8 bits, highest code 255", so a
// code c is symbol 255 - c.
inline std::vector<std::string> huffcdic_byte_code() {
  constexpr size_t kHuffMinSize = 2584;  // readers refuse shorter HUFF records
  std::string huff = "HUFF" + std::string(20, '\0');
  put_u32(huff, 4, 24);
  put_u32(huff, 8, 24);
  put_u32(huff, 12, 24 + 256 * 4);
  for (int i = 0; i < 256; ++i) huff += u32((255u << 8) | 0x80 | 8);
  huff += std::string(32 * 8, '\0');  // mincode / maxcode pairs, unused by terminal codes
  huff.resize(kHuffMinSize, '\0');
  std::string cdic = "CDIC" + u32(16) + u32(256) + u32(8);
  std::string entries;
  for (int b = 0; b < 256; ++b) {
    std::string offset(2, '\0');
    put_u16(offset, 0, uint32_t(512 + entries.size()));
    cdic += offset;
    std::string length(2, '\0');
    put_u16(length, 0, 0x8000 | 1);
    entries += length + char(b);
  }
  return {huff, cdic + entries};
}

inline std::string huffcdic_encode(const std::string& text) {
  std::string out;
  for (const char c : text) out.push_back(char(255 - static_cast<unsigned char>(c)));
  return out;
}

inline std::string record0(const MobiLayout& layout) {
  constexpr uint32_t kHeaderLength = 0xE8;
  std::string r(16 + kHeaderLength, '\0');
  put_u16(r, 0, layout.compression);
  put_u32(r, 4, 4096);
  put_u16(r, 8, uint16_t(layout.text_records.size()));
  put_u16(r, 10, 4096);
  put_u16(r, 12, layout.encryption);
  r.replace(16, 4, "MOBI");
  put_u32(r, 20, kHeaderLength);
  put_u32(r, 24, 2);
  put_u32(r, 28, layout.encoding);
  put_u32(r, 36, layout.version);
  const size_t after_text = 1 + layout.text_records.size();
  put_u32(r, 108, layout.image_records.empty() ? 0xFFFFFFFF
                                                : uint32_t(after_text + layout.huffcdic_records.size()));
  if (!layout.huffcdic_records.empty()) {
    put_u32(r, 112, uint32_t(after_text));
    put_u32(r, 116, uint32_t(layout.huffcdic_records.size()));
  }
  put_u32(r, 128, layout.exth.empty() ? 0 : 0x40);
  put_u16(r, 0xF2, layout.extra_flags);
  if (!layout.exth.empty()) {
    std::string body;
    for (const auto& [type, data] : layout.exth) body += u32(type) + u32(uint32_t(8 + data.size())) + data;
    r += "EXTH" + u32(uint32_t(12 + body.size())) + u32(uint32_t(layout.exth.size())) + body;
  }
  put_u32(r, 84, uint32_t(r.size()));
  put_u32(r, 88, uint32_t(layout.full_name.size()));
  r += layout.full_name + std::string(4, '\0');
  return r;
}

inline std::string mobi_file(const MobiLayout& layout) {
  std::vector<std::string> records{record0(layout)};
  records.insert(records.end(), layout.text_records.begin(), layout.text_records.end());
  records.insert(records.end(), layout.huffcdic_records.begin(), layout.huffcdic_records.end());
  records.insert(records.end(), layout.image_records.begin(), layout.image_records.end());
  return palm_database(records);
}

}  // namespace pelio::mobi::testing
