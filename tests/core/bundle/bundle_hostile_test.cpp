// Bundles made by someone else: whatever they claim, the reader opens only
// a book of a book type under a plain name, and keeps only well-formed
// annotation records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "archive/zip_writer.hpp"
#include "bundle/bundle_reader.hpp"

namespace pelio::bundle {
namespace {

using ::testing::HasSubstr;

struct Entry {
  std::string name;
  std::string bytes;
};

// Names go in as given, including ones with "../", so the cases can build archives an ordinary
// export would not.
std::string zip_of(const std::vector<Entry>& entries) {
  archive::ZipWriter zip;
  for (const auto& entry : entries) zip.add(entry.name, entry.bytes);
  return zip.finish();
}

// A manifest with nothing wrong in it, so a bundle that uses it is refused for its other entries.
const std::string kManifest = R"({"_pel": true, "version": 1, "title": "T", "fileName": "t.epub", "fileType": "epub"})";

// Gives a bundle that opens a text matching none of the expected messages, so a wrongly accepted
// one fails its case. Other exceptions pass through and fail the test.
std::string error_of(const std::string& bundle) {
  try {
    read_bundle(shell::make_memory_blob(bundle));
  } catch (const BundleError& error) {
    return error.what();
  }
  return "(opened)";
}

TEST(BundleHostile, RefusedBundles) {
  std::string huge = zip_of({{"manifest.json", kManifest}, {"book.epub", "small"}});
  const uint32_t claimed = 0xF0000000;  // the book claims nearly 4 GB unpacked
  // A ZIP states the unpacked size twice: in the local header at byte 22, with the name at 30, and
  // in the central directory at byte 24, with the name at 46. Both are changed so that they agree.
  for (const auto& [signature, size_at, name_at] : {std::tuple{"PK\x03\x04", 22, 30}, std::tuple{"PK\x01\x02", 24, 46}}) {
    for (size_t at = huge.find(signature, 0, 4); at != std::string::npos; at = huge.find(signature, at + 4, 4)) {
      // The name is compared so that the manifest's own headers keep their true size.
      if (huge.compare(at + name_at, 9, "book.epub") == 0) std::memcpy(huge.data() + at + size_at, &claimed, 4);
    }
  }
  std::vector<Entry> crowd{{"manifest.json", kManifest}, {"book.epub", "x"}};
  // Together with the manifest and the book this makes 102 entries, each of them harmless by
  // itself.
  for (int i = 0; i < 100; ++i) crowd.push_back({"filler" + std::to_string(i), "x"});

  struct Case {
    const char* what;
    std::string bundle;
    const char* message;
  };
  // A book must sit at the root of the archive as an entry of a book type. So book.pel and
  // ../book.epub both end as "not found", even though the second is named by a good manifest.
  const Case cases[] = {
      {"not a ZIP", "just text, not an archive at all", "Not a ZIP archive"},
      {"no manifest", zip_of({{"book.epub", "x"}}), "Not a valid .pel file — missing manifest.json"},
      {"manifest without _pel", zip_of({{"manifest.json", R"({"_pel": "yes"})"}, {"book.epub", "x"}}), "Not a valid .pel file"},
      {"manifest not JSON", zip_of({{"manifest.json", "{"}, {"book.epub", "x"}}), "Not a valid .pel file"},
      {"nested bundle only", zip_of({{"manifest.json", R"({"_pel": true, "fileType": "pel"})"}, {"book.pel", "PK"}}),
       "Book file not found in .pel bundle"},
      {"book outside the root", zip_of({{"manifest.json", kManifest}, {"../book.epub", "x"}}), "Book file not found in .pel bundle"},
      {"huge claim", huge, "too large"},
      {"too many entries", zip_of(crowd), "too many entries"},
  };
  for (const auto& c : cases) EXPECT_THAT(error_of(c.bundle), HasSubstr(c.message)) << c.what;
}

TEST(BundleHostile, TheManifestDoesNotSteerTheInnerOpen) {
  // A bundle inside itself (a ZIP quine) or a nested .pel named as the book:
  // the book is opened as the type whose entry it is, under that type's extension.
  const std::string inner = zip_of({{"manifest.json", kManifest}, {"book.epub", "inner"}});
  const auto opened = read_bundle(shell::make_memory_blob(zip_of({
      {"manifest.json", R"({"_pel": true, "fileName": "../../loop.pel", "fileType": "pel"})"},
      {"book.pel", inner},
      {"book.txt", "plain words"},
  })));
  // The manifest says "pel", but book.txt is the one entry of a book type, so the type follows the
  // entry.
  EXPECT_EQ(opened.file_type, "txt");
  // The claimed name loses its folders and keeps "loop.pel" as its stem; the added .txt decides
  // how it is opened.
  EXPECT_EQ(opened.book_name, "loop.pel.txt");
  EXPECT_EQ(opened.book, "plain words");
}

TEST(BundleHostile, MalformedRecordsAreSkippedAndCounted) {
  // One highlight and one bookmark are sound; the others each break one rule, such as an unknown
  // colour, a negative page or an id that is an object. A single fault drops the whole record.
  const std::string annotations = R"({
    "highlights": [
      {"id": 1, "text": "kept", "color": "rose", "page": 4, "tags": ["a"], "_integrated": true, "onclick": "x"},
      {"id": 2, "text": "bad colour", "color": "purple"},
      {"id": 3, "color": "teal"},
      {"id": 4, "text": 5, "color": "teal"},
      {"id": 5, "text": "negative page", "color": "teal", "page": -2},
      {"text": "no id", "color": "teal"},
      {"id": {"deep": 1}, "text": "object id", "color": "teal"},
      {"id": 8, "text": "tags not text", "color": "teal", "tags": [1]},
      "not a record"
    ],
    "bookmarks": [
      {"id": 1, "label": "kept", "page": 2},
      {"id": 2, "label": "no page"},
      {"id": 3, "label": ["x"], "page": 1}
    ],
    "hlLabels": {"yellow": "Mine", "purple": "ignored", "teal": 7},
    "hlStyle": "glow"
  })";
  const auto opened = read_bundle(shell::make_memory_blob(zip_of({
      {"manifest.json", kManifest},
      {"book.epub", "x"},
      {"annotations.json", annotations},
      {"subjects.json", R"({"subjects": ["Sea", "Sea", 4, ""]})"},
  })));
  const Json& sandbox = opened.sandbox;
  ASSERT_EQ(sandbox["highlights"].size(), 1u);
  // The comparison is exact, so it also shows that _integrated and onclick were removed: a kept
  // record holds known fields alone.
  EXPECT_EQ(sandbox["highlights"][0], Json({{"id", 1}, {"text", "kept"}, {"color", "rose"}, {"page", 4}, {"tags", {"a"}}}));
  ASSERT_EQ(sandbox["bookmarks"].size(), 1u);
  EXPECT_EQ(sandbox["bookmarks"][0]["label"], "kept");
  EXPECT_EQ(sandbox["hlLabels"], Json({{"yellow", "Mine"}}));
  // An unknown style becomes null and does not affect the other annotations.
  EXPECT_TRUE(sandbox["hlStyle"].is_null());
  EXPECT_EQ(sandbox["subjects"], Json::array({"Sea"}));
  // Eight of the nine highlights and two of the three bookmarks are among the twelve.
  EXPECT_EQ(opened.skipped, 8u + 2u + 2u);
}

TEST(BundleHostile, UnreadablePartsOpenTheBookWithAnEmptySandbox) {
  // The book and manifest are sound here. The annotations are a run of brackets that is never
  // closed, and the analysis is no JSON at all; neither may stop the book from opening.
  const auto opened = read_bundle(shell::make_memory_blob(zip_of({
      {"manifest.json", kManifest},
      {"book.epub", "x"},
      {"annotations.json", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["},
      {"analysis.json", "not json"},
  })));
  // The highlights are still present as an empty list, so code that walks them needs no special
  // case, while an unreadable analysis is null.
  EXPECT_TRUE(opened.sandbox["highlights"].empty());
  EXPECT_TRUE(opened.sandbox["analysis"].is_null());
  EXPECT_EQ(opened.book_name, "t.epub");
}

}  // namespace
}  // namespace pelio::bundle
