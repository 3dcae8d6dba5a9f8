// PalmDOC decompression and the byte-level reading of PalmDB headers.
#include <gtest/gtest.h>

#include "mobi/book_text.hpp"
#include "mobi/mobi_header.hpp"
#include "mobi/palm_database.hpp"
#include "mobi/palmdoc.hpp"
#include "palm_writer.hpp"

namespace pelio::mobi {
namespace {

using namespace std::string_literals;

// Checks the byte-level parts under the MOBI reader one at a time: PalmDOC decompression, decoding
// by the header's encoding number, the PalmDB record table and the size of the entries trailing a
// text record. Inputs are small enough to follow by hand, and many are damaged on purpose, since
// these functions must give a defined result or a MobiError for whatever bytes a file holds.
struct PalmDocCase {
  const char* name;
  std::string input;
  std::string output;
};

// A two-byte reference holds the distance above its low three bits and the length minus 3 in them.
// 80 1F is distance 3 and length 10, so it reads bytes it has just written: "abc" grows to 13
// characters. 80 28 is distance 5 with one byte written, which gives three blanks.
TEST(PalmDoc, DecodesEveryKindOfCode) {
  const std::vector<PalmDocCase> cases = {
      {"run copies a high byte, then blank plus char", "\x41\x01\xC8\xC1"s, "A\xC8 A"s},
      {"short distance repeats while copying", "abc\x80\x1F"s, "abcabcabcabca"s},
      {"0x00 is a literal", "a\x00z"s, "a\x00z"s},
      {"distance 0 gives blanks", "ab\x80\x00"s, "ab   "s},
      {"reference before the start gives blanks", "a\x80\x28"s, "a   "s},
      {"copying a 0x00 byte gives a blank", "\x00\x80\x08"s, "\x00   "s},
      {"run cut short by the end of input", "\x03xy"s, "xy"s},
      {"reference cut short by the end of input", "ab\x80"s, "ab"s},
  };
  for (const PalmDocCase& c : cases) EXPECT_EQ(decompress_palmdoc(c.input), c.output) << c.name;
}

TEST(PalmDoc, OutputStopsAtTheLimit) {
  const std::string input(1000, '\xC1');  // each byte gives two
  // The limit is odd while each code gives two bytes, so the output must stop in the middle of a
  // pair.
  EXPECT_EQ(decompress_palmdoc(input, 101).size(), 101u);
}

TEST(PalmDoc, Windows1252AndUtf8DecodeAsTheHeaderSays) {
  EXPECT_EQ(decode_book_text("A\xC8 \x80\x93", 1252), "A\xC3\x88 \xE2\x82\xAC\xE2\x80\x9C");
  EXPECT_EQ(decode_book_text("Caf\xC3\xA9", 65001), "Caf\xC3\xA9");
  // A lone 0xE9 is not valid UTF-8 and becomes the replacement character, so the result is valid
  // UTF-8 even when the header names the wrong encoding.
  EXPECT_EQ(decode_book_text("Caf\xE9", 65001), "Caf\xEF\xBF\xBD");
}

TEST(PalmDatabaseHeader, RefusesDamagedRecordTables) {
  const std::string good = testing::palm_database({std::string(16, 'h'), "text"});
  EXPECT_EQ(PalmDatabase(good).record(1), "text");

  struct Damage {
    const char* name;
    std::string bytes;
  };
  std::string past_end = good;
  // A count of 500 needs a record list of 4000 bytes, far more than the file has.
  testing::put_u16(past_end, 76, 500);
  std::string descending = good;
  // Offset 86 is the second list entry. Record 0 starts at 96, so 90 would give it a negative
  // length.
  testing::put_u32(descending, 86, 90);
  std::string outside = good;
  testing::put_u32(outside, 86, uint32_t(good.size() + 1));
  const std::vector<Damage> damaged = {
      {"shorter than a header", good.substr(0, 60)},
      {"no records", testing::palm_database({})},
      {"record list past the end", past_end},
      {"offsets going back", descending},
      {"offset past the end", outside},
      {"record 0 under 16 bytes", testing::palm_database({"short", "text"})},
  };
  for (const Damage& d : damaged) EXPECT_THROW(PalmDatabase{d.bytes}, MobiError) << d.name;
}

TEST(TrailingEntries, SizesFollowTheFlags) {
  // Text, one multibyte byte (2 extra bytes, count in the low bits), then
  // a 3-byte entry whose size is written backwards with the stop bit.
  const std::string record = "text" "\xAA\xBB\x02" "\x01\x02\x83"s;
  // The entry with the stop bit is taken off first, 3 bytes, which brings the count byte 0x02 to
  // the end: 2 extra bytes and itself make 3 more.
  EXPECT_EQ(trailing_entries_size(record, 0b11), 6u);
  EXPECT_EQ(trailing_entries_size(record, 0b10), 3u);
  EXPECT_EQ(trailing_entries_size(record, 0), 0u);
  // 0xFF claims 127 bytes in a record of one. The answer must not exceed the record, or the text
  // length left after subtracting it would wrap around.
  EXPECT_LE(trailing_entries_size("\xFF"s, 0xFFFF), 1u);
}

}  // namespace
}  // namespace pelio::mobi
