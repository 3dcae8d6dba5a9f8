#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelio::mobi {

inline constexpr uint16_t kNoCompression = 1;
inline constexpr uint16_t kPalmDocCompression = 2;
inline constexpr uint16_t kHuffCdicCompression = 17480;
inline constexpr uint32_t kUtf8Encoding = 65001;

// What record 0 says about the book: the PalmDOC header, and the MOBI
// header and its EXTH metadata when present.
struct MobiHeader {
  uint16_t compression = 0;
  uint16_t text_record_count = 0;
  uint16_t text_record_size = 0;    // the most text one record decompresses to (4096 in practice)
  uint16_t encryption = 0;
  bool has_mobi_header = false;
  uint32_t encoding = 1252;
  uint32_t version = 0;
  uint16_t extra_flags = 0;         // trailing entries of every text record
  uint32_t first_image_record = 0;  // 0xFFFFFFFF when none
  std::string full_name;            // raw bytes, in the book's encoding
  // EXTH records by type, raw bytes, in file order (100 author, 503 title, 201 cover …).
  std::multimap<uint32_t, std::string> exth;

  std::optional<std::string> exth_text(uint32_t type) const;
  std::optional<uint32_t> exth_number(uint32_t type) const;
};

// Reads record 0; fields past its end stay at their defaults.
MobiHeader parse_mobi_header(std::string_view record0);

// Number of bytes of trailing entries at the end of a text record, as
// flagged in `extra_flags`; never more than the record holds.
size_t trailing_entries_size(std::string_view record, uint16_t extra_flags);

}  // namespace pelio::mobi
