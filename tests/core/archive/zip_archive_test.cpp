/*
 * Builds archives in memory with ZipWriter and reads them back through ZipArchive, covering normal
 * round trips, path handling, limits and damaged bytes. Failures surface at two points: from_bytes
 * rejects a broken structure, too many entries or too large a total, while read rejects a single
 * entry that is missing, too large, too compressed or corrupt. One bad entry therefore leaves the
 * others readable.
 */
#include "archive/zip_archive.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "archive/zip_writer.hpp"

namespace pelio::archive {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The fixed seed gives the same bytes on each run. Such data hardly compresses, so entries made
// from it stay clear of the compression ratio check and keep a long payload to damage.
std::string pseudo_random_bytes(size_t size) {
  std::mt19937 generator(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

// Returns the message so tests can compare its text. Only ArchiveError is caught; another
// exception type escapes and fails the test.
template <typename F>
std::string error_of(F&& f) {
  try {
    f();
  } catch (const ArchiveError& e) {
    return e.what();
  }
  return "(no error)";
}

// Overwrites the declared uncompressed size of every entry (local headers
// and central directory), as a hostile archive would.
void declare_size(std::string& archive, uint32_t size) {
  // Searches for raw signature bytes and overwrites four bytes at the given distance from each
  // match.
  const auto patch = [&](const char* signature, size_t offset) {
    for (size_t at = archive.find(signature, 0, 4); at != std::string::npos; at = archive.find(signature, at + 4, 4)) {
      std::memcpy(archive.data() + at + offset, &size, 4);  // little-endian host
    }
  };
  // The ZIP format keeps the uncompressed size at byte 22 of a local header and byte 24 of a
  // central directory record. Both are changed so that the two places agree.
  patch("PK\x03\x04", 22);
  patch("PK\x01\x02", 24);
}

TEST(ZipArchive, RoundTripsStoredAndDeflatedEntries) {
  const std::string big = pseudo_random_bytes(300'000);
  ZipWriter writer;
  writer.add("mimetype", "application/epub+zip", Compression::Stored);
  writer.add("OEBPS/text/ch1.xhtml", std::string(5000, 'a'));
  writer.add("OEBPS/images/big.bin", big);
  writer.add("empty.txt", "");
  writer.add("folder/", "");
  const auto archive = ZipArchive::from_bytes(writer.finish());

  std::vector<std::string> names;
  for (const auto& entry : archive->entries()) names.push_back(entry.name);
  // "folder/" is missing because folder entries are not listed; the files keep the order in which
  // they were added.
  EXPECT_THAT(names, ::testing::ElementsAre("mimetype", "OEBPS/text/ch1.xhtml", "OEBPS/images/big.bin", "empty.txt"));

  const ArchiveEntry* mimetype = archive->find("mimetype");
  ASSERT_NE(mimetype, nullptr);
  EXPECT_EQ(mimetype->compressed_size, mimetype->size);  // stored
  // Lookups normalise the path as well, so this roundabout spelling finds the same entry.
  const ArchiveEntry* chapter = archive->find("/OEBPS/text/../text//ch1.xhtml");
  ASSERT_NE(chapter, nullptr);
  EXPECT_EQ(chapter->size, 5000u);
  EXPECT_LT(chapter->compressed_size, 200u);  // deflated

  EXPECT_EQ(archive->read("mimetype"), "application/epub+zip");
  EXPECT_EQ(archive->read("OEBPS/text/ch1.xhtml"), std::string(5000, 'a'));
  EXPECT_EQ(archive->read("OEBPS/images/big.bin"), big);
  EXPECT_EQ(archive->read("empty.txt"), "");
  EXPECT_THAT(error_of([&] { archive->read("missing.txt"); }), StartsWith("Archive entry not found: missing.txt"));
}

TEST(ZipArchive, EntriesEscapingTheRootAreNeverReachable) {
  ZipWriter writer;
  writer.add("../evil.txt", "outside");
  writer.add("a/../../evil2.txt", "outside");
  writer.add("/abs/inside.txt", "inside");
  writer.add("safe.txt", "safe");
  const auto archive = ZipArchive::from_bytes(writer.finish());

  ASSERT_EQ(archive->entries().size(), 2u);
  EXPECT_EQ(archive->entries()[0].name, "abs/inside.txt");
  EXPECT_EQ(archive->read("abs/inside.txt"), "inside");
  // "evil.txt" is tried too, to show that a refused entry is not stored under a shortened name,
  // and "../safe.txt" must not fall back to "safe.txt".
  for (const char* path : {"../evil.txt", "evil.txt", "a/../../evil2.txt", "evil2.txt", "../safe.txt"}) {
    EXPECT_EQ(archive->find(path), nullptr) << path;
    EXPECT_THAT(error_of([&] { archive->read(path); }), StartsWith("Archive entry not found")) << path;
  }
}

TEST(ZipArchive, RefusesEntriesOverTheLimits) {
  ArchiveLimits limits;
  // The limit is inclusive: 100,000 bytes can be read and 100,001 cannot.
  limits.max_entry_size = 100'000;
  ZipWriter writer;
  writer.add("large.bin", pseudo_random_bytes(100'001));
  writer.add("bomb.bin", std::string(3 << 20, '\0'));   // 3 MiB of zeros: about 1000 : 1
  writer.add("dense.txt", std::string(900'000, 'x'));  // very compressible but under 1 MiB
  writer.add("ok.bin", pseudo_random_bytes(100'000));
  const std::string bytes = writer.finish();

  const auto limited = ZipArchive::from_bytes(bytes, limits);
  EXPECT_EQ(error_of([&] { limited->read("large.bin"); }),
            "Archive entry too large: large.bin (100001 bytes, limit 100000 bytes)");
  EXPECT_EQ(limited->read("ok.bin").size(), 100'000u);

  const auto defaults = ZipArchive::from_bytes(bytes);
  EXPECT_THAT(error_of([&] { defaults->read("bomb.bin"); }), StartsWith("Archive entry compressed too much to be safe: bomb.bin"));
  EXPECT_EQ(defaults->read("dense.txt").size(), 900'000u);
}

// Both limits apply on opening, before anything is read: five entries exceed 4, and 5 × 1000
// declared bytes exceed 4500.
TEST(ZipArchive, RefusesTooManyEntriesAndTooMuchInTotal) {
  ZipWriter writer;
  for (int i = 0; i < 5; ++i) writer.add("f" + std::to_string(i), pseudo_random_bytes(1000));
  const std::string bytes = writer.finish();

  ArchiveLimits few_entries;
  few_entries.max_entries = 4;
  EXPECT_EQ(error_of([&] { ZipArchive::from_bytes(bytes, few_entries); }), "Archive has too many entries: 5 (limit 4)");
  ArchiveLimits small_total;
  small_total.max_total_size = 4500;
  EXPECT_THAT(error_of([&] { ZipArchive::from_bytes(bytes, small_total); }), StartsWith("Archive too large when unpacked"));
}

TEST(ZipArchive, EntryLyingAboutItsSizeStopsAtTheDeclaredSize) {
  // 16 MiB of zeros declared as 1000 bytes: passes every limit up front, and
  // must fail without inflating the rest.
  ZipWriter writer;
  writer.add("liar.bin", std::string(16 << 20, '\0'));
  std::string bytes = writer.finish();
  // The size must be patched before the archive is opened, so that the entry is listed with 1000
  // bytes.
  declare_size(bytes, 1000);
  const auto archive = ZipArchive::from_bytes(bytes);
  ASSERT_EQ(archive->find("liar.bin")->size, 1000u);
  EXPECT_THAT(error_of([&] { archive->read("liar.bin"); }), StartsWith("Archive entry is damaged: liar.bin"));
}

TEST(ZipArchive, DamagedOrForeignBytesFailClearly) {
  ZipWriter writer;
  writer.add("a.txt", pseudo_random_bytes(20'000));
  const std::string good = writer.finish();

  EXPECT_EQ(error_of([&] { ZipArchive::from_bytes("just some text, not an archive"); }), "Not a ZIP archive");
  EXPECT_EQ(error_of([&] { ZipArchive::from_bytes(""); }), "Not a ZIP archive");
  // The cuts lose part of the end record, then the whole directory, and finally all but the first
  // 30 bytes, the length of a fixed local header.
  for (size_t keep : {good.size() - 10, good.size() / 2, size_t{30}}) {
    EXPECT_THAT(error_of([&] { ZipArchive::from_bytes(good.substr(0, keep)); }),
                ::testing::AnyOf(StartsWith("Not a ZIP archive"), StartsWith("Damaged ZIP archive")))
        << keep;
  }

  std::string corrupted = good;
  // Bytes 100 to 199 lie in the entry's data, past its header. The directory at the end stays
  // intact, so opening succeeds and the damage appears only when the entry is read.
  for (size_t i = 100; i < 200; ++i) corrupted[i] = static_cast<char>(~corrupted[i]);
  const auto archive = ZipArchive::from_bytes(corrupted);
  EXPECT_THAT(error_of([&] { archive->read("a.txt"); }), StartsWith("Archive entry is damaged: a.txt"));
}

}  // namespace
}  // namespace pelio::archive
