#include "mobi/palm_database.hpp"

namespace pelio::mobi {
namespace {

constexpr size_t kNameLength = 32;
constexpr size_t kRecordCountOffset = 76;
constexpr size_t kRecordTableOffset = 78;
constexpr size_t kRecordEntrySize = 8;
constexpr size_t kMinRecord0Size = 16;

}  // namespace

uint16_t read_u16(std::string_view bytes, size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 2) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
  return uint16_t((p[0] << 8) | p[1]);
}

uint32_t read_u32(std::string_view bytes, size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

PalmDatabase::PalmDatabase(std::string_view bytes) : bytes_(bytes) {
  if (bytes.size() < kRecordTableOffset) throw MobiError("the file is too short to be a MOBI book");
  const size_t count = read_u16(bytes, kRecordCountOffset);
  if (count == 0) throw MobiError("the book has no records");
  const size_t table_end = kRecordTableOffset + count * kRecordEntrySize;
  if (table_end > bytes.size()) throw MobiError("the record list runs past the end of the file");
  starts_.reserve(count);
  size_t previous = table_end;
  for (size_t i = 0; i < count; ++i) {
    const size_t start = read_u32(bytes, kRecordTableOffset + i * kRecordEntrySize);
    if (start < previous || start > bytes.size()) throw MobiError("the record list is damaged");
    starts_.push_back(start);
    previous = start;
  }
  if (record(0).size() < kMinRecord0Size) throw MobiError("the book's first record is too short");
}

std::string_view PalmDatabase::record(size_t index) const {
  if (index >= starts_.size()) return {};
  const size_t end = index + 1 < starts_.size() ? starts_[index + 1] : bytes_.size();
  return bytes_.substr(starts_[index], end - starts_[index]);
}

std::string PalmDatabase::name() const {
  const std::string_view field = bytes_.substr(0, kNameLength);
  return std::string(field.substr(0, field.find('\0')));
}

}  // namespace pelio::mobi
