/*
 * Builds a .pelio bundle from one fixed sample, then checks it twice: as a plain zip, entry by
 * entry, and through read_bundle, as the reader application would open it. The sample deliberately
 * holds data that must be cut down or left out, so the expected values differ from the input in
 * places. A second test listens to the writer's progress callback. The tests share no state, as
 * each call of sample_book() makes a fresh, equal value.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archive/zip_archive.hpp"
#include "bundle/bundle_reader.hpp"
#include "bundle/bundle_writer.hpp"

namespace pelio::bundle {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

BundleContents sample_book() {
  BundleContents c;
  // The long run of equal bytes deflates well, which the size comparison on the first entry relies
  // on.
  c.book = shell::make_memory_blob(std::string("%PDF-1.4 pretend book bytes ") + std::string(5000, 'x'));
  c.file_type = "pdf";
  c.file_name = "Moby Dick.pdf";
  c.title = "Moby Dick";
  // The first highlight lists "ts" before "id", yet annotations.json must start each highlight
  // with "id", so copying the input order would fail the test.
  c.highlights = Json::array({
      {{"ts", "2026-01-01"}, {"id", 11}, {"text", "Call me Ishmael."}, {"color", "teal"}, {"page", 1}, {"note", "opening"}},
      {{"id", 12}, {"text", "Some years ago"}, {"color", "yellow"}, {"page", 2}, {"bookKey", "abc"}},
  });
  c.bookmarks = Json::array({{{"id", 21}, {"label", "Chapter 1"}, {"page", 3}, {"fileType", "pdf"}}});
  // Four labels are set but the highlights use just teal and yellow. The README is expected to
  // have sections for those two, while "blue" must still come back in hlLabels.
  c.hl_labels = {{"yellow", "Key idea"}, {"teal", "Evidence"}, {"rose", "Question"}, {"blue", "Definition"}};
  c.hl_style = "box";
  Json top_words = Json::array();
  // 150 words with counts falling from 150 to 1, which is more than the 100 that analysis.json is
  // expected to keep.
  for (int i = 0; i < 150; ++i) top_words.push_back({{"word", "w" + std::to_string(i)}, {"count", 150 - i}});
  // "sentiment" must not reach analysis.json, and the strength 0.456 must show as 46% in the
  // README.
  c.nlp = {{"totalTokens", 14280}, {"fkGrade", 8.5}, {"topWords", top_words}, {"sentiment", 0.3},
           {"themes", Json::array({{{"theme", "Sea"}, {"strength", 0.456}}})}};
  c.chapter_texts = Json::array({{{"title", "Loomings"}, {"href", nullptr}, {"text", "long text not carried"}}});
  c.subjects = Json::array({"Fiction", "Sea"});
  c.content_hash = "hash123";
  c.total_pages = 300;
  c.last_page = 150;
  c.exported_at = "2026-12-18T10:00:00.000Z";
  c.local_date = "2026-12-18";
  return c;
}

TEST(BundleRoundTrip, WritesTheSixEntriesInOrderAndReadsThemBack) {
  const std::string bytes = build_bundle(sample_book());
  // The span does not own its bytes, so the bundle is held in a named string that outlives the
  // zip.
  const archive::ZipArchive zip(std::as_bytes(std::span(bytes.data(), bytes.size())));
  std::vector<std::string> names;
  for (const auto& entry : zip.entries()) names.push_back(entry.name);
  EXPECT_THAT(names, ElementsAre("book.pdf", "annotations.json", "analysis.json", "subjects.json", "manifest.json", "README.md"));
  EXPECT_LT(zip.entries()[0].compressed_size, zip.entries()[0].size) << "entries are deflated";

  // Field orders are those of the format, not alphabetical.
  EXPECT_THAT(zip.read("manifest.json"), StartsWith("{\n  \"_pel\": true,\n  \"version\": 1,\n  \"title\": \"Moby Dick\""));
  EXPECT_THAT(zip.read("annotations.json"), StartsWith("{\n  \"version\": 1,\n  \"highlights\": [\n    {\n      \"id\": 11,"));
  const Json manifest = Json::parse(zip.read("manifest.json"));
  EXPECT_EQ(manifest["fileType"], "pdf");
  EXPECT_EQ(manifest["wordCount"], 14280);
  EXPECT_EQ(manifest["highlights"], 2);
  EXPECT_EQ(manifest["exportedBy"], "Pelio Reader v1");
  const Json analysis = Json::parse(zip.read("analysis.json"));
  EXPECT_EQ(analysis["nlp"]["topWords"].size(), 100u);
  EXPECT_FALSE(analysis["nlp"].contains("sentiment"));
  // The chapter entry stays, without its text.
  EXPECT_FALSE(analysis["chapterTexts"][0].contains("text"));

  const std::string readme = zip.read("README.md");
  EXPECT_THAT(readme, StartsWith("# Moby Dick\n\n**Exported from Pelio Reader** on 2026-12-18\n\n## Book info\n"
                                 "- File: Moby Dick.pdf\n- Words: 14,280\n- Reading time: ~57 minutes\n- Reading level: Grade 8.5\n"));
  EXPECT_THAT(readme, HasSubstr("## Highlights\n\n### Evidence\n\n> Call me Ishmael.\n\n*Note: opening*\n\n— p.1\n\n"
                                "### Key idea\n\n> Some years ago\n\n— p.2\n\n## Themes\n\n- **Sea** (46%)\n\n"
                                "## Subjects\n\nFiction · Sea"));

  const OpenedBundle opened = read_bundle(shell::make_memory_blob(bytes));
  // Calling sample_book() again is a valid comparison because it builds the same bytes each time.
  EXPECT_EQ(opened.book, std::string(sample_book().book->view()));
  EXPECT_EQ(opened.book_name, "Moby Dick.pdf");
  EXPECT_EQ(opened.file_type, "pdf");
  EXPECT_EQ(opened.skipped, 0u);
  EXPECT_EQ(opened.sandbox["highlights"].size(), 2u);
  EXPECT_EQ(opened.sandbox["highlights"][0]["note"], "opening");
  EXPECT_EQ(opened.sandbox["bookmarks"][0]["label"], "Chapter 1");
  EXPECT_EQ(opened.sandbox["hlStyle"], "box");
  EXPECT_EQ(opened.sandbox["hlLabels"]["blue"], "Definition");
  EXPECT_EQ(opened.sandbox["subjects"], Json::array({"Fiction", "Sea"}));
  EXPECT_EQ(opened.sandbox["source"], "Moby Dick");
  EXPECT_EQ(opened.sandbox["contentHash"], "hash123");
  EXPECT_EQ(opened.sandbox["analysis"]["nlp"]["totalTokens"], 14280);
}

TEST(BundleRoundTrip, ProgressReachesTheEnd) {
  std::vector<double> heard;
  build_bundle(sample_book(), [&](double done) { heard.push_back(done); });
  // ASSERT stops the test here on an empty list, since back() on an empty vector is undefined.
  ASSERT_FALSE(heard.empty());
  EXPECT_DOUBLE_EQ(heard.back(), 1.0);
}

}  // namespace
}  // namespace pelio::bundle
