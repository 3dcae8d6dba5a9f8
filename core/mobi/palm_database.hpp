#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelio::mobi {

// A MOBI book that cannot be read; the text is the reason shown to the user.
class MobiError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Big-endian integers at an offset; 0 when the field lies past the end.
uint16_t read_u16(std::string_view bytes, size_t offset);
uint32_t read_u32(std::string_view bytes, size_t offset);

// The record table of a PalmDB file. Records are views into the bytes the
// database was parsed from, which must outlive it.
class PalmDatabase {
 public:
  // Validates the header: a record table that fits in the file, offsets
  // that never go back and stay inside the file, and a record 0 of at
  // least 16 bytes. Throws MobiError otherwise.
  explicit PalmDatabase(std::string_view bytes);

  size_t record_count() const { return starts_.size(); }
  // Record i runs to the start of record i + 1, the last one to the end of the file.
  std::string_view record(size_t index) const;
  // The database name stored in the first 32 bytes (up to its first NUL).
  std::string name() const;
  // The database type and creator, eight bytes: "BOOKMOBI" for Mobipocket
  // books, "TEXtREAd" for plain PalmDOC.
  std::string_view type_and_creator() const { return bytes_.substr(60, 8); }

 private:
  std::string_view bytes_;
  std::vector<size_t> starts_;
};

}  // namespace pelio::mobi
