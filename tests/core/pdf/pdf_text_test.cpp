/*
 * Checks how page texts are joined into one string, how UTF-16 offsets point into it, and how runs
 * of pages become chapters. The helpers page_runs, utf16_tail and assemble_text are first tested
 * on plain values, then extract_text runs over generated PDFs from open_numbered. Since offsets
 * count UTF-16 units while the text is UTF-8, the tests convert to UTF-16 before they slice.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/pdf_chapters.hpp"
#include "pdf/pdf_text.hpp"
#include "pdf_fixture.hpp"
#include "util/utf.hpp"

namespace pelio::pdf {
namespace {

using testing::make_pdf;
using testing::numbered_pages;

// Page i reads "Page i" and a line of some 110 characters.
std::shared_ptr<PdfDocument> open_numbered(int pages) {
  auto recipe = numbered_pages(pages);
  for (auto& page : recipe.pages) {
    // A page now yields about 125 characters, so nine pages pass the 800 and 24 pages the 1600
    // that the chapter tests need.
    page.lines[1] += std::string(" lorem ipsum dolor sit amet") + " consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore";
    page.width = 842;  // wide enough for the whole line: text off the page is not read
  }
  return PdfDocument::open(shell::make_memory_blob(make_pdf(recipe)));
}

std::vector<std::string> titles(const PdfText& text) {
  std::vector<std::string> out;
  for (const auto& chapter : text.chapters) out.push_back(chapter.title);
  return out;
}

TEST(PdfChapters, PageRunsFollowTheTenthRule) {
  struct Case {
    int pages;
    std::vector<std::string> titles;
  };
  // In these cases a run is a tenth of the page count, rounded down but at least 1: 9 pages give
  // runs of 1, 25 give runs of 2 and 30 give runs of 3. The last run takes what is left, as page
  // 25 does alone.
  const std::vector<Case> cases = {
      {1, {"Pages 1–1"}},
      {9, {"Pages 1–1", "Pages 2–2", "Pages 3–3", "Pages 4–4", "Pages 5–5", "Pages 6–6", "Pages 7–7", "Pages 8–8",
           "Pages 9–9"}},
      {25, {"Pages 1–2", "Pages 3–4", "Pages 5–6", "Pages 7–8", "Pages 9–10", "Pages 11–12", "Pages 13–14",
            "Pages 15–16", "Pages 17–18", "Pages 19–20", "Pages 21–22", "Pages 23–24", "Pages 25–25"}},
      {30, {"Pages 1–3", "Pages 4–6", "Pages 7–9", "Pages 10–12", "Pages 13–15", "Pages 16–18", "Pages 19–21",
            "Pages 22–24", "Pages 25–27", "Pages 28–30"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& run : page_runs(c.pages)) got.push_back(page_run_title(run));
    EXPECT_EQ(got, c.titles) << c.pages << " pages";
  }
}

TEST(PdfChapters, Utf16TailNeverSplitsASurrogatePair) {
  // The literal is split before the c because a hex escape takes every hex digit that follows, and
  // c is one.
  const std::string text = "ab\xF0\x9F\x98\x80" "c";  // a b U+1F600 c: 5 UTF-16 units
  EXPECT_EQ(utf16_tail(text, 1), "c");
  EXPECT_EQ(utf16_tail(text, 2), "c");  // the cut would fall inside the pair
  EXPECT_EQ(utf16_tail(text, 3), "\xF0\x9F\x98\x80" "c");
  // A limit beyond the length gives back the whole text.
  EXPECT_EQ(utf16_tail(text, 99), text);
}

TEST(PdfText, OffsetsCountUtf16AndEveryPageEndsWithOneLineBreak) {
  const auto text = assemble_text({std::string("\xF0\x9F\x98\x80 smile\n\n"), std::nullopt, std::string(""),
                                   std::string("caf\xC3\xA9")});
  // The first page takes 2 + 1 + 5 + 1 = 9 units, its two line breaks cut to one. The empty page
  // was read, so it still adds a line break and moves the last page to 10.
  EXPECT_EQ(text.full_text, "\xF0\x9F\x98\x80 smile\n\ncaf\xC3\xA9\n");
  // The emoji is two UTF-16 units; the unreadable page adds nothing but keeps its offset.
  EXPECT_EQ(text.page_offsets, (std::vector<size_t>{0, 9, 9, 10}));
}

TEST(PdfText, ExtractsEveryPageInOrderWithOffsetsAndChapters) {
  auto doc = open_numbered(25);
  std::vector<int> progress;
  // The callback appends without a lock, so it relies on progress calls that do not overlap.
  const PdfText text = extract_text(*doc, [&](int done, int total) {
    EXPECT_EQ(total, 25);
    progress.push_back(done);
  });

  ASSERT_EQ(text.page_offsets.size(), 25u);
  const std::u16string full = util::utf8_to_utf16(text.full_text);
  for (size_t i = 0; i < 25; ++i) {
    // The last page has no following offset and runs to the end of the text.
    const size_t end = i + 1 < 25 ? text.page_offsets[i + 1] : full.size();
    const std::string page = util::utf16_to_utf8(full.substr(text.page_offsets[i], end - text.page_offsets[i]));
    const std::string n = std::to_string(i + 1);
    EXPECT_EQ(page, "Page " + n + "\nalpha beta gamma " + n +
                        " lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt "
                        "ut labore\n")
        << "page " << n;
  }
  EXPECT_EQ(progress.size(), 25u);
  // Progress must count 1, 2, 3 up to 25, with no gap or repeat.
  for (size_t i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], static_cast<int>(i) + 1);

  // Runs of two give twelve pairs, and page 25 is left as the thirteenth chapter.
  ASSERT_EQ(text.chapters.size(), 13u);
  EXPECT_EQ(text.chapters.front().title, "Pages 1–2");
  EXPECT_EQ(text.chapters[11].title, "Pages 23–24");
  EXPECT_EQ(text.chapters.back().title, "Pages 25–25");
  // A chapter carries the last 2 × 800 characters gathered up to its last page.
  const size_t end_of_24 = text.page_offsets[24];
  // Offset 24 is where page 25 starts, hence the end of page 24. Both numbers are unsigned, so
  // without this check the subtraction below could wrap around.
  ASSERT_GT(end_of_24, 1600u);
  EXPECT_EQ(util::utf8_to_utf16(text.chapters[11].text), full.substr(end_of_24 - 1600, 1600));
  // Pages 1 and 2 together hold some 250 characters, fewer than 1600, so the first chapter reaches
  // back to the very start.
  EXPECT_EQ(text.chapters.front().text, util::utf16_to_utf8(full.substr(0, text.page_offsets[2])));
}

TEST(PdfText, AWordHyphenatedAtALineEndReadsAsOneWord) {
  testing::PdfRecipe recipe;
  // The hyphen that ends a line must vanish together with the line break, while the one inside
  // "well-known" must stay.
  recipe.pages.push_back({{"Rules for the manip-", "ulation of trees.", "A well-known rule."}});
  auto doc = PdfDocument::open(shell::make_memory_blob(make_pdf(recipe)));
  const std::string full = extract_text(*doc, {}).full_text;
  EXPECT_NE(full.find("manipulation of trees."), std::string::npos) << full;
  EXPECT_NE(full.find("well-known"), std::string::npos) << full;
}

TEST(PdfText, NinePagesGiveOneChapterPerPage) {
  auto doc = open_numbered(9);
  const PdfText text = extract_text(*doc, {});
  EXPECT_EQ(titles(text), (std::vector<std::string>{"Pages 1–1", "Pages 2–2", "Pages 3–3", "Pages 4–4", "Pages 5–5",
                                                    "Pages 6–6", "Pages 7–7", "Pages 8–8", "Pages 9–9"}));
  // 800 characters reach back across earlier pages.
  const std::u16string full = util::utf8_to_utf16(text.full_text);
  ASSERT_GT(full.size(), 800u);
  // With one page to a run the tail is 1 × 800 characters.
  EXPECT_EQ(util::utf8_to_utf16(text.chapters[8].text), full.substr(full.size() - 800));
}

TEST(PdfText, TwoWorkersGiveTheSameTextAsOne) {
  auto doc = open_numbered(40);
  const PdfText one = extract_text(*doc, {}, 1);
  const PdfText two = extract_text(*doc, {}, 2);
  EXPECT_EQ(one.full_text, two.full_text);
  EXPECT_EQ(one.page_offsets, two.page_offsets);
}

TEST(PdfText, StopsWhenTheDocumentIsClosed) {
  auto doc = open_numbered(30);
  // Closing from inside the callback after 3 of 30 pages must end the extraction with an
  // exception, not with a shortened text.
  EXPECT_THROW(extract_text(*doc,
                            [&](int done, int) {
                              if (done == 3) doc->mark_closed();
                            }),
               std::runtime_error);
}

}  // namespace
}  // namespace pelio::pdf
