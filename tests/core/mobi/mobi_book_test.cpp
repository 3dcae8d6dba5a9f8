// MOBI books built by the test's own PalmDB writer, read as the reader reads them.
#include <gtest/gtest.h>

#include <filesystem>

#include "cover_test_images.hpp"
#include "mobi/mobi_book.hpp"
#include "mobi/mobi_commands.hpp"
#include "mobi/palm_database.hpp"
#include "palm_writer.hpp"
#include "shell/core_context.hpp"
#include "util/read_file.hpp"
#include "util/work_deadline.hpp"

namespace pelio::mobi {
namespace {

using namespace std::string_literals;
using testing::MobiLayout;
using testing::mobi_file;
using testing::palmdoc_literal;

// Builds whole MOBI and PalmDOC files in memory and checks what load_mobi makes of them: the text,
// the path it took, title, author and cover, or the message of a refusal. Most tests start from a
// MobiLayout, change the fields they are about and turn it into bytes with mobi_file; a header
// without a MOBI part is written by hand and goes straight to palm_database. A layout is PalmDOC
// in Windows-1252 unless changed, and its text records must already be stored in that form. The
// last test reaches the reader through the mobi_load command, with a blob id in place of the
// bytes.
MobiLayout book_of(std::vector<std::string> text_records) {
  MobiLayout layout;
  layout.text_records = std::move(text_records);
  return layout;
}

// Turns a refusal into its message so that a test can compare it in one line. Exceptions other
// than MobiError pass through and fail the calling test.
std::string refusal(const MobiLayout& layout) {
  try {
    load_mobi(mobi_file(layout));
  } catch (const MobiError& error) {
    return error.what();
  }
  // A marker instead of an empty string, so a book that opened by mistake shows up plainly in the
  // failed comparison.
  return "(opened)";
}

// The encoding field decides how bytes above 0x7F are read: 0xE9 under 1252 becomes the two UTF-8
// bytes C3 A9, while under 65001 the bytes C3 A9 pass through as they are.
TEST(MobiBook, TextDecodesByCompressionAndEncoding) {
  struct Case {
    const char* name;
    uint16_t compression;
    uint32_t encoding;
    std::vector<std::string> records;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"PalmDOC in Windows-1252, records joined", 2, 1252, {palmdoc_literal("Caf\xE9 au "), palmdoc_literal("lait")},
       "Caf\xC3\xA9 au lait"},
      {"PalmDOC declared UTF-8", 2, 65001, {palmdoc_literal("Caf\xC3\xA9 \xE2\x80\x94 ok")}, "Caf\xC3\xA9 \xE2\x80\x94 ok"},
      {"compression 1 is stored Windows-1252", 1, 1252, {"na\xEFve \x93quoted\x94"},
       "na\xC3\xAFve \xE2\x80\x9Cquoted\xE2\x80\x9D"},
  };
  for (const Case& c : cases) {
    MobiLayout layout = book_of(c.records);
    // The records in each case are already stored the way this number says; changing one without
    // the other makes the reader decode the wrong format.
    layout.compression = c.compression;
    layout.encoding = c.encoding;
    const MobiBook book = load_mobi(mobi_file(layout));
    EXPECT_EQ(book.text, c.text) << c.name;
    EXPECT_EQ(book.path, c.compression == 2 ? TextPath::PalmDoc : TextPath::Uncompressed) << c.name;
  }
}

// With flags 0b11 each record ends in two extras, taken off from the back. In the first record
// 0x83 is the stop bit plus size 3, which removes 01 02 83; then the low bits of 0x00 say no extra
// bytes, so just that count byte goes. In the second, 0x01 says one extra byte, so AA 01 goes as
// well.
TEST(MobiBook, TrailingEntriesAreNotReadAsText) {
  MobiLayout layout = book_of({palmdoc_literal("First part ") + "\x00" "\x01\x02\x83"s,
                           palmdoc_literal("second") + "\xAA\x01" "\x05\x06\x83"s});
  layout.extra_flags = 0b11;
  EXPECT_EQ(load_mobi(mobi_file(layout)).text, "First part second");
}

TEST(MobiBook, EncryptedBooksAreRefused) {
  for (const uint16_t scheme : {uint16_t(1), uint16_t(2)}) {
    MobiLayout encrypted = book_of({palmdoc_literal("secret")});
    encrypted.encryption = scheme;
    // The records hold readable text, so it is the header field alone that causes the refusal.
    EXPECT_EQ(refusal(encrypted), "this book is DRM-protected") << scheme;
    // A Mobipocket book without a MOBI header after its PalmDOC header.
    std::string short_header = testing::record0(encrypted).substr(0, 16);
    try {
      // The file type is still BOOKMOBI here, so offset 12 of the bare 16-byte header must be read
      // as the encryption type.
      load_mobi(testing::palm_database({short_header, palmdoc_literal("secret")}));
      ADD_FAILURE() << "an encrypted book without a MOBI header opened";
    } catch (const MobiError& error) {
      EXPECT_STREQ(error.what(), "this book is DRM-protected") << scheme;
    }
  }
  // A book whose text is nothing but blanks counts as having no text; it is refused rather than
  // opened empty.
  EXPECT_EQ(refusal(book_of({palmdoc_literal("  \n ")})), "Could not extract text from MOBI file");

  // A plain PalmDOC book keeps its reading position where Mobipocket keeps the encryption type.
  std::string palmdoc_header(16, '\0');
  testing::put_u16(palmdoc_header, 0, 2);
  testing::put_u16(palmdoc_header, 8, 1);
  // Not zero, so a reader that took this for an encryption type would refuse the book. The type
  // TEXtREAd passed below is what tells the two meanings apart. The record size at offset 10 stays
  // 0, and the text must still be read.
  testing::put_u16(palmdoc_header, 12, 0x1234);
  EXPECT_EQ(load_mobi(testing::palm_database({palmdoc_header, palmdoc_literal("Plain old PalmDOC")}, "Plain",
                                             "TEXtREAd"))
                .text,
            "Plain old PalmDOC");
  EXPECT_EQ(refusal(book_of({})), "Could not extract text from MOBI file");
}

// Records 1 and 2 hold text, 3 and 4 the HUFF and CDIC tables, and 5 the picture. Cover index 0
// counts from the first image record, so the cover is found only if the tables are not taken for
// pictures.
TEST(MobiBook, HuffCdicTextIsDecompressed) {
  MobiLayout layout = book_of({testing::huffcdic_encode("<html><body><p>Caf\xE9 one</p>"),
                               testing::huffcdic_encode("<p>two</p></body></html>")});
  layout.compression = 17480;
  layout.huffcdic_records = testing::huffcdic_byte_code();
  layout.image_records = {library::testing::solid_jpeg(4, 4, 0, 0, 255)};
  layout.exth = {{201, testing::u32(0)}};
  const MobiBook book = load_mobi(mobi_file(layout));
  EXPECT_EQ(book.text, "Caf\xC3\xA9 one\n\ntwo");
  EXPECT_EQ(book.path, TextPath::HuffCdic);
  EXPECT_EQ(book.cover, layout.image_records[0]);

  // 3000 bytes stay under the 4096 the header allows a record, so it is the 2048-byte cap passed
  // to load_mobi that stops the reading.
  MobiLayout big = layout;
  big.text_records = {testing::huffcdic_encode(std::string(3000, 'w'))};
  try {
    load_mobi(mobi_file(big), 2048);
    ADD_FAILURE() << "text past the cap was read";
  } catch (const MobiError& error) {
    EXPECT_STREQ(error.what(), "this book's text is larger than 2 KB once decompressed");
  }
  MobiLayout damaged = layout;
  // The signature is right but the rest of the header is gone, so a reader that trusted the
  // signature would read past the end of the record.
  damaged.huffcdic_records[1] = "CDIC";
  EXPECT_THROW(load_mobi(mobi_file(damaged)), MobiError);
}

// Headings and paragraphs are set apart by a blank line, list items by one line break and table
// cells by a blank. The page break between two paragraphs adds no further lines, a line break
// inside the source text becomes one blank, and the title and style contents do not appear.
TEST(MobiBook, HtmlBlocksBecomeLineBreaks) {
  const std::string html =
      "<html><head><title>x</title><style>p{}</style></head><body>"
      "<h2>Chapter 1</h2><p>It was a dark night.</p><mbp:pagebreak/><p>Next\n   line<br/>after break</p>"
      "<ul><li>one</li><li>two</li></ul><table><tr><td>a</td><td>b</td></tr></table></body></html>";
  const MobiBook book = load_mobi(mobi_file(book_of({palmdoc_literal(html)})));
  EXPECT_EQ(book.text, "Chapter 1\n\nIt was a dark night.\n\nNext line\nafter break\n\none\ntwo\n\na b");

  // The HTML parser turns a reference past 2^31 into a stray byte; the text stays UTF-8.
  const MobiBook odd = load_mobi(mobi_file(book_of({palmdoc_literal("<html><p>a&#3333333129;b</p></html>")})));
  EXPECT_EQ(odd.text, "a\xEF\xBF\xBD" "b");
}

// Each level opens a div and a span, so 1000 levels give about 2000 open elements, under the limit
// of 4096, and 100,000 levels go far past it.
TEST(MobiBook, MarkupNestedPastTheLimitIsRefusedNotParsed) {
  const auto nested = [](int levels) {
    std::string html = "<html><body>";
    for (int i = 0; i < levels; ++i) html += "<div><span>";
    return html + "deep</body></html>";
  };
  MobiLayout deep = book_of({nested(100'000)});  // 200 000 open elements
  deep.compression = 1;
  EXPECT_EQ(refusal(deep), "this book's markup is nested more than 4096 levels deep");
  MobiLayout fine = book_of({nested(1000)});
  // Stored text is not held to the header's 4096 bytes a record: this one record is over 11,000
  // bytes long and "deep" stands near its end.
  fine.compression = 1;
  EXPECT_EQ(load_mobi(mobi_file(fine)).text, "deep");
}

// The cap covers the whole book, not one record: three records of 2000 bytes each fit, but their
// sum of 6000 passes 4096. The letter w stands for itself in PalmDOC, so both compressions store
// the same bytes.
TEST(MobiBook, TextPastTheCapIsRefusedNotCut) {
  const std::string part(2000, 'w');
  for (const uint16_t compression : {uint16_t(1), uint16_t(2)}) {
    MobiLayout layout = book_of({part, part, part});
    if (compression == 2) layout.text_records = {palmdoc_literal(part), palmdoc_literal(part), palmdoc_literal(part)};
    layout.compression = compression;
    const std::string book = mobi_file(layout);
    try {
      load_mobi(book, 4096);
      ADD_FAILURE() << "6000 bytes of text read under a 4 KB cap, compression " << compression;
    } catch (const MobiError& error) {
      EXPECT_STREQ(error.what(), "this book's text is larger than 4 KB once decompressed");
    }
    // A text of exactly the cap's size is still accepted; the limit is inclusive.
    EXPECT_EQ(load_mobi(book, 6000).text.size(), 6000u);
  }
}

TEST(MobiBook, NoRecordGivesMoreTextThanTheHeaderAllowsARecord) {
  // A record that expands past the 4096 bytes the header declares stops there; the next one is read.
  const MobiBook book = load_mobi(mobi_file(book_of({palmdoc_literal(std::string(5000, 'x')), palmdoc_literal(" tail")})));
  // 904 of the 5000 letters are dropped, and the cut ends that record without ending the book.
  EXPECT_EQ(book.text, std::string(4096, 'x') + " tail");
}

// The header stops after 16 bytes and so has no full name, which leaves the name at the start of
// the database header as the title. Offset 12 stays 0, because the file type is BOOKMOBI and
// another value there would mean encryption.
TEST(MobiBook, APlainPalmDocBookIsTitledByItsDatabaseName) {
  std::string header(16, '\0');
  testing::put_u16(header, 0, 2);
  testing::put_u16(header, 8, 1);
  testing::put_u16(header, 10, 4096);
  const MobiBook book = load_mobi(testing::palm_database({header, palmdoc_literal("Once upon a time.")}, "The Sea Wolf"));
  EXPECT_EQ(book.title, "The Sea Wolf");
  EXPECT_EQ(book.text, "Once upon a time.");
}

TEST(MobiBook, ReadingStopsAtItsTimeLimit) {
  const std::string book = mobi_file(book_of({palmdoc_literal("<html><body><p>one</p><p>two</p></body></html>")}));
  {
    // The deadline is not handed to load_mobi; it applies by being alive while the call runs. The
    // inner block ends it before the generous one is made.
    const util::WorkDeadline deadline(std::chrono::milliseconds(0), "Opening the book");
    try {
      load_mobi(book);
      ADD_FAILURE() << "read past the time limit";
    } catch (const util::WorkTimeout& timeout) {
      EXPECT_STREQ(timeout.what(), "Opening the book took longer than 0 ms and was stopped");
    }
  }
  const util::WorkDeadline generous(std::chrono::hours(1), "Opening the book");
  EXPECT_EQ(load_mobi(book).text, "one\n\ntwo");
}

// Books the fuzzer found breaking the reader (a MOBI header length that
// puts EXTH past the end of record 0) open or are refused as damaged.
TEST(MobiBook, FuzzFindingsOpenOrAreRefused) {
  const auto folder = std::filesystem::path(PELIO_TEST_DATA_DIR) / "../../fuzz/regressions/mobi";
  // Checked first because directory_iterator throws on a missing folder, which would hide the real
  // cause.
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    try {
      load_mobi(util::read_file(file.path()));
    } catch (const MobiError&) {
    } catch (const std::exception& error) {
      // A refusal as MobiError is an accepted outcome; an exception of another kind means that
      // damaged input got past the reader's own checks.
      ADD_FAILURE() << file.path() << ": " << error.what();
    }
  }
}

// Type 503 holds the title, 100 an author and 201 the cover's index among the images. The multimap
// keeps equal keys in insertion order, so the authors are joined in the order given here, and the
// zero bytes padding the first one must be dropped. Index 1 picks the second picture, so taking
// the first image regardless would fail.
TEST(MobiBook, MetadataAndCoverComeFromExth) {
  MobiLayout layout = book_of({palmdoc_literal("<html><body><p>Text</p></body></html>")});
  layout.encoding = 65001;
  layout.exth = {{503, "Le Tour du Monde \xE2\x80\x94 1873"}, {100, std::string("Jules Verne\0\0", 13)}, {100, "Translator"}, {201, testing::u32(1)}};
  const std::string cover = library::testing::solid_jpeg(60, 90, 200, 30, 30);
  layout.image_records = {library::testing::solid_jpeg(10, 10, 0, 0, 0), cover};
  const MobiBook book = load_mobi(mobi_file(layout));
  EXPECT_EQ(book.title, "Le Tour du Monde \xE2\x80\x94 1873");
  EXPECT_EQ(book.author, "Jules Verne, Translator");
  EXPECT_EQ(book.cover, cover);

  // Without EXTH the title falls back to the full name in record 0, and author and cover stay
  // unset instead of becoming empty strings.
  MobiLayout plain = book_of({palmdoc_literal("Text")});
  plain.full_name = "The Full Name";
  const MobiBook bare = load_mobi(mobi_file(plain));
  EXPECT_EQ(bare.title, "The Full Name");
  EXPECT_FALSE(bare.author);
  EXPECT_FALSE(bare.cover);
}

TEST(MobiBook, CommandAnswersTextLayoutAndCoverPicture) {
  const auto home = std::filesystem::temp_directory_path() / "pelio-mobi-test";
  shell::CoreContext context(shell::AppPaths{home, home, home / "books", home / "print"});
  shell::CommandRegistry registry;
  register_mobi_commands(registry, context);

  std::string text = "The Voyage\n\n";
  for (int i = 0; i < 700; ++i) text += "word ";
  MobiLayout layout = book_of({});
  // The text is sliced before it is encoded, so no record expands past the 4096 bytes the header
  // declares; a longer one would lose its end. At 3512 bytes the text fits in one record.
  for (size_t at = 0; at < text.size(); at += 4096) layout.text_records.push_back(palmdoc_literal(text.substr(at, 4096)));
  layout.exth = {{201, testing::u32(0)}};
  layout.image_records = {library::testing::solid_jpeg(100, 140, 10, 200, 10)};
  const std::string blob = context.blobs.add(shell::make_memory_blob(mobi_file(layout)));

  const shell::Json result = registry.invoke("mobi_load", {{"blobId", blob}});
  EXPECT_EQ(result["text"], text);
  // This title is the first line of the text; the name from the header, "Full Name", is answered
  // separately as bookTitle.
  EXPECT_EQ(result["title"], "The Voyage");
  EXPECT_EQ(result["bookTitle"], "Full Name");
  EXPECT_EQ(result["pages"].size(), 2u);
  EXPECT_EQ(result["textPath"], "palmdoc");
  EXPECT_TRUE(result["cover"].get<std::string>().starts_with("data:image/jpeg;base64,"));
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace pelio::mobi
