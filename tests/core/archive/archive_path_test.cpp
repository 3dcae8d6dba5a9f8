/*
 * Checks the path rules for archive entries: separators are unified, empty and "." segments
 * vanish, and ".." removes the segment before it. A path that would climb above the root gives
 * nullopt, which differs from the valid empty path.
 */
#include "archive/archive_path.hpp"

#include <gtest/gtest.h>

namespace pelio::archive {
namespace {

// In "a/../../evil.txt" the first ".." removes "a" and the second has nothing left to remove, so
// the path is refused rather than clamped to the root.
TEST(ArchivePath, NormalisesOrRefuses) {
  const struct {
    const char* input;
    std::optional<std::string> expected;
  } cases[] = {
      {"OEBPS/text/ch1.xhtml", "OEBPS/text/ch1.xhtml"},
      {"/OEBPS//text/./ch1.xhtml", "OEBPS/text/ch1.xhtml"},
      {"OEBPS/text/../images/a.png", "OEBPS/images/a.png"},
      {"OEBPS\\text\\ch1.xhtml", "OEBPS/text/ch1.xhtml"},
      {"a/b/", "a/b"},
      {"", ""},
      {"../evil.txt", std::nullopt},
      {"a/../../evil.txt", std::nullopt},
      {"/../etc/passwd", std::nullopt},
      {"..\\..\\evil.txt", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_entry_path(c.input), c.expected) << c.input;
}

TEST(ArchivePath, ResolvesRelativeToAFolder) {
  EXPECT_EQ(resolve_entry_path("OEBPS", "text/ch1.xhtml"), "OEBPS/text/ch1.xhtml");
  EXPECT_EQ(resolve_entry_path("OEBPS/text", "../images/a.png"), "OEBPS/images/a.png");
  // A leading slash means the archive root, so the base folder is ignored.
  EXPECT_EQ(resolve_entry_path("OEBPS/text", "/styles/a.css"), "styles/a.css");
  EXPECT_EQ(resolve_entry_path("", "ch1.xhtml"), "ch1.xhtml");
  EXPECT_EQ(resolve_entry_path("OEBPS", "../../x"), std::nullopt);
  EXPECT_EQ(parent_folder("OEBPS/text/ch1.xhtml"), "OEBPS/text");
  EXPECT_EQ(parent_folder("content.opf"), "");
}

}  // namespace
}  // namespace pelio::archive
