// Pages of comic archives: which entries count, their order, and the three archive kinds.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

#include "comic/comic_archive.hpp"
#include "comic/comic_cover.hpp"
#include "comic/comic_pages.hpp"
#include "comic/image_header.hpp"
#include "comic/natural_sort.hpp"
#include "comic_fixtures.hpp"
#include "cover_test_images.hpp"
#include "util/read_file.hpp"

namespace pelio::comic {
namespace {

using testing::Entries;

// page_order both filters and sorts, so each case lists the same names twice, as found and as
// expected.
TEST(ComicPages, NaturalOrder) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> order;
  };
  // Runs of digits compare as numbers, so page2 comes before page10, in folder names as well as
  // file names. Letters compare without regard to case, which puts a before B. When two numbers
  // are equal, as in p01 and p1, the one with the leading zero comes first. The long run of nines
  // does not fit a 64-bit integer, so the comparison cannot rest on converting digits to one.
  const std::vector<Case> cases = {
      {{"page10.png", "page2.png", "page1.png"}, {"page1.png", "page2.png", "page10.png"}},
      {{"10.png", "2.png", "1.png"}, {"1.png", "2.png", "10.png"}},
      {{"ch10/p1.jpg", "ch2/p10.jpg", "ch2/p9.jpg"}, {"ch2/p9.jpg", "ch2/p10.jpg", "ch10/p1.jpg"}},
      {{"B.png", "a.png", "c.png"}, {"a.png", "B.png", "c.png"}},
      {{"p007.gif", "p1.gif", "p01.gif"}, {"p01.gif", "p1.gif", "p007.gif"}},
      {{"x99999999999999999999999.png", "x2.png"}, {"x2.png", "x99999999999999999999999.png"}},
  };
  for (const Case& c : cases) EXPECT_EQ(page_order(c.names), c.order) << c.names.front();
}

TEST(ComicPages, OnlyImagesThatAreNotHiddenOrResourceForks) {
  // The extension is matched in either case. Names are judged by each part of the path: a __MACOSX
  // folder deeper down or a dot file inside a chapter is dropped too. The bare name "jpg" has no
  // extension, and bmp is not among the accepted kinds.
  const std::vector<std::string> names = {
      "a.JPG", "b.jpeg", "c.png", "d.gif", "e.webp", "f.avif", "g.bmp", "notes.txt", "__MACOSX/._a.JPG",
      "ch1/.hidden.png", ".DS_Store", "._x.png", "sub/__MACOSX/y.png", "jpg", "scans/h.PNG"};
  EXPECT_EQ(page_order(names),
            (std::vector<std::string>{"a.JPG", "b.jpeg", "c.png", "d.gif", "e.webp", "f.avif", "scans/h.PNG"}));
}

TEST(ComicArchives, ZipRarAndSevenZipListAndReadAlike) {
  const std::string one = library::testing::solid_jpeg(8, 8, 255, 0, 0);
  const std::string two = library::testing::solid_jpeg(8, 8, 0, 255, 0);
  // Stored out of order, so the sorted result cannot come from the archive's own order. Reading
  // hands back raw bytes without looking at them, which is why "ten" will do as a page.
  const Entries entries = {{"10.png", "ten"}, {"2.png", two}, {"1.png", one}, {"notes.txt", "hello"},
                           {"__MACOSX/._1.png", "fork"}};
  struct Kind {
    const char* name;
    std::string bytes;
  };
  // The same entries go through four formats and must meet the same expectations, so callers need
  // not care which kind was opened.
  for (const Kind& kind : {Kind{"CBZ", testing::zip_of(entries)}, Kind{"CBR", testing::rar_of(entries)},
                           Kind{"CB7", testing::seven_zip_of(entries)}, Kind{"CBT", testing::tar_of(entries)}}) {
    const auto archive = open_comic_archive(shell::make_memory_blob(kind.bytes));
    EXPECT_EQ(archive->kind(), kind.name);
    EXPECT_EQ(page_order(archive->names()), (std::vector<std::string>{"1.png", "2.png", "10.png"})) << kind.name;
    EXPECT_EQ(archive->read("2.png"), two) << kind.name;
    EXPECT_EQ(archive->read("10.png"), "ten") << kind.name;
    EXPECT_THROW(archive->read("missing.png"), archive::ArchiveError) << kind.name;
  }
}

TEST(ComicArchives, HostileArchivesAreRefused) {
  // The text begins like a GIF, which matches none of the supported archive formats.
  EXPECT_THROW(open_comic_archive(shell::make_memory_blob("GIF89a not an archive")), archive::ArchiveError);

  // Escaping names never appear; a highly compressed entry is not inflated.
  const auto zip = open_comic_archive(shell::make_memory_blob(
      testing::zip_of({{"../../evil.png", "x"}, {"bomb.png", std::string(4 << 20, '\0')}, {"ok.png", "y"}})));
  // The entry of 4 MiB of zeros packs down to a few kilobytes. It still counts as a page here, and
  // the refusal comes when it is read.
  EXPECT_EQ(page_order(zip->names()), (std::vector<std::string>{"bomb.png", "ok.png"}));
  EXPECT_THROW(zip->read("bomb.png"), archive::ArchiveError);

  // A page past the entry limit is listed, known to be too large, and never
  // counts towards the total the other pages may reach.
  const Entries with_big_page = {{"../evil.png", "x"}, {"big.png", std::string(5000, 'b')}, {"ok.png", "fine"}};
  for (const std::string& bytes : {testing::zip_of(with_big_page), testing::rar_of(with_big_page),
                                   testing::seven_zip_of(with_big_page), testing::tar_of(with_big_page)}) {
    archive::ArchiveLimits small;
    // big.png has 5000 bytes, past both the entry limit of 1000 and the total of 2000. If it
    // counted towards the total, the 4 bytes of ok.png could no longer be read.
    small.max_entry_size = 1000;
    small.max_total_size = 2000;
    const auto other = open_comic_archive(shell::make_memory_blob(bytes), small);
    EXPECT_EQ(page_order(other->names()), (std::vector<std::string>{"big.png", "ok.png"})) << other->kind();
    EXPECT_TRUE(other->too_large("big.png")) << other->kind();
    EXPECT_FALSE(other->too_large("ok.png")) << other->kind();
    EXPECT_THROW(other->read("big.png"), archive::ArchiveError) << other->kind();
    EXPECT_EQ(other->read("ok.png"), "fine") << other->kind();
  }

  archive::ArchiveLimits few;
  // Three entries against a limit of two. The message names the limit and not the number found.
  few.max_entries = 2;
  try {
    open_comic_archive(shell::make_memory_blob(testing::rar_of({{"1.png", "a"}, {"2.png", "b"}, {"3.png", "c"}})), few);
    ADD_FAILURE() << "an archive past the entry limit opened";
  } catch (const archive::ArchiveError& error) {
    EXPECT_STREQ(error.what(), "the archive holds more than 2 entries");
  }
}

// 7-Zip keeps names in UTF-16 and RAR 5 in UTF-8; libarchive hands them over
// in the locale's character set, which under the C locale (as here: the
// tests never set one) holds no letter past ASCII.
TEST(ComicArchives, NamesOutsideAsciiAreReadUnderTheCLocale) {
  // The test proves something just under the C locale, so this is checked first. The same check at
  // the end shows that opening and reading did not leave another locale behind.
  ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
  // Holds two-byte and three-byte UTF-8 letters, in a folder name as well as in file names.
  const Entries entries = {{"p\xC3\xA1gina 2.png", "two"}, {"\xE7\xAC\xAC \xE8\xA9\xB1/\xC3\xA9t\xC3\xA9 1.png", "one"}};
  for (const std::string& bytes : {testing::seven_zip_of(entries), testing::tar_of(entries)}) {
    const auto archive = open_comic_archive(shell::make_memory_blob(bytes));
    // The name starting with p sorts first although it carries the higher number: the first
    // characters already differ, and an ASCII letter comes before the bytes above it.
    EXPECT_EQ(page_order(archive->names()),
              (std::vector<std::string>{"p\xC3\xA1gina 2.png", "\xE7\xAC\xAC \xE8\xA9\xB1/\xC3\xA9t\xC3\xA9 1.png"}))
        << archive->kind();
    EXPECT_EQ(archive->read("p\xC3\xA1gina 2.png"), "two") << archive->kind();
  }
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

TEST(ComicArchives, ASolidRarIsNotCalledDamaged) {
  const Entries entries = {{"1.png", "a"}, {"2.png", "b"}};
  try {
    // The archive is well formed and its entries are stored uncompressed; the solid flags are what
    // sets it apart. The reason given must therefore be the unsupported kind, not damage.
    open_comic_archive(shell::make_memory_blob(testing::rar_of(entries, true)));
    ADD_FAILURE() << "a solid RAR archive opened";
  } catch (const archive::ArchiveError& error) {
    EXPECT_STREQ(error.what(), "this kind of RAR archive is not supported");
  }
}

// A page image the fuzzer found overrunning the JPEG decoder's Huffman
// tables is refused by its header and never decoded.
TEST(PageImages, FuzzFindingsAreRefusedBeforeDecoding) {
  const auto folder = std::filesystem::path(PELIO_TEST_DATA_DIR) / "../../fuzz/regressions/comic_image";
  // Stops with a clear failure if the folder is missing; the directory iterator below would throw
  // instead.
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    const std::string bytes = util::read_file(file.path());
    // The size check and the cover path are tried separately, because a cover is made without
    // going through the page check in this test.
    EXPECT_FALSE(page_size_acceptable(bytes)) << file.path();
    EXPECT_FALSE(comic_cover_data_url(bytes)) << file.path();
  }
}

// Archives the fuzzer found breaking the reader (one failed with no error
// text from libarchive) are refused or read, never anything worse.
TEST(ComicArchives, FuzzFindingsAreRefusedWithAReason) {
  const auto folder = std::filesystem::path(PELIO_TEST_DATA_DIR) / "../../fuzz/regressions/comic_archive";
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    try {
      const auto comic = open_comic_archive(shell::make_memory_blob(util::read_file(file.path())));
      // An archive may open and still hold bad pages. The inner catch keeps one failed page from
      // ending the loop, so the remaining pages are read too.
      for (const std::string& page : page_order(comic->names())) {
        try {
          comic->read(page);
        } catch (const archive::ArchiveError& error) {
          // A length above 20 characters stands for a real sentence, so an empty or one-word
          // message fails.
          EXPECT_GT(std::string_view(error.what()).size(), 20u) << file.path();
        }
      }
    } catch (const archive::ArchiveError& error) {
      EXPECT_GT(std::string_view(error.what()).size(), 20u) << file.path();
    }
  }
}

TEST(PageImages, SizeIsCheckedFromTheHeader) {
  struct Case {
    const char* name;
    std::string bytes;
    bool accepted;
  };
  // The lengths are passed explicitly because the headers contain zero bytes, at which a plain C
  // string would end. The 24 bytes are the RIFF and WEBP tags, the VP8X chunk head with its length
  // of 10, and the flags.
  std::string webp_huge("RIFF\0\0\0\0WEBPVP8X\x0A\0\0\0\0\0\0\0", 24);
  // VP8X stores each side less one in three bytes, low byte first: 5F EA 00 is 0x00EA5F, or 59999,
  // so the side is 60000. In the small picture below, 63 00 00 is 99, so 100.
  webp_huge += std::string("\x5F\xEA\0\x5F\xEA\0", 6);  // 60000 x 60000
  std::string webp_small("RIFF\0\0\0\0WEBPVP8X\x0A\0\0\0\0\0\0\0", 24);
  webp_small += std::string("\x63\0\0\x63\0\0", 6);  // 100 x 100
  // The 30000 x 10 header describes a mere 300,000 pixels and is still refused, so one overlong
  // side is enough. Input whose size cannot be read, cut short or not an image, counts as not
  // acceptable.
  const std::vector<Case> cases = {
      {"small JPEG", library::testing::solid_jpeg(20, 30, 1, 2, 3), true},
      {"60000 x 60000 PNG header", testing::png_header(60000, 60000), false},
      {"wide PNG header", testing::png_header(30000, 10), false},
      {"ordinary PNG header", testing::png_header(1600, 2400), true},
      {"huge WebP", webp_huge, false},
      {"small WebP", webp_small, true},
      {"truncated", std::string("\x89PNG\r\n", 6), false},
      {"text", "just text", false},
  };
  for (const Case& c : cases) EXPECT_EQ(page_size_acceptable(c.bytes), c.accepted) << c.name;
}

}  // namespace
}  // namespace pelio::comic
