#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "pdf/pdf_render.hpp"
#include "pdf/pdf_text.hpp"
#include "pdf/pdf_words.hpp"
#include "pdf_fixture.hpp"

namespace pelio::pdf {
namespace {

using namespace std::chrono_literals;
using testing::raw_pdf;
using testing::stream_object;

constexpr auto kShortLimit = 300ms;

std::shared_ptr<PdfDocument> open_bytes(std::string bytes) {
  return PdfDocument::open(shell::make_memory_blob(std::move(bytes)));
}

std::string text_object(const std::string& text, int x, int y) {
  return "BT /F1 12 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" + text + ") Tj ET\n";
}

enum class Endless { Forms, Type3Glyph };

// Page 1 starts with a line of text, then calls form X0, which calls X1 ten
// times, and so on nine levels down: a billion tiny fills from a file of a
// few hundred bytes. The forms are called from the page itself, or from the
// glyph of a Type 3 font the page shows. Page 2 is plain.
std::string endless_first_page(Endless kind) {
  const int levels = 9;
  const int first_form = 9;  // object number of X0
  const std::string forms = "/XObject << /X0 " + std::to_string(first_form) + " 0 R >>";
  const bool type3 = kind == Endless::Type3Glyph;
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R"
      " /Resources << /Font << /F1 6 0 R /T3 7 0 R >> " + (type3 ? "" : forms) + " >> >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(first_form + levels) +
          " 0 R /Resources << /Font << /F1 6 0 R >> >> >>",
      stream_object(text_object("Slow page", 72, 700) + (type3 ? "BT /T3 12 Tf 72 600 Td (a) Tj ET" : "/X0 Do")),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
      " /CharProcs << /a 8 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97"
      " /Widths [1000] /Resources << " + forms + " >> >>",
      stream_object("1000 0 d0 /X0 Do")};
  for (int level = 0; level < levels; ++level) {
    const bool leaf = level + 1 == levels;
    std::string content;
    for (int i = 0; i < 10; ++i) content += leaf ? "0 0 1 1 re f " : "/X Do ";
    const std::string resources =
        leaf ? "" : "/Resources << /XObject << /X " + std::to_string(first_form + level + 1) + " 0 R >> >>";
    objects.push_back(stream_object(content, "/Type /XObject /Subtype /Form /BBox [0 0 612 792] " + resources));
  }
  objects.push_back(stream_object(text_object("Quick page", 72, 700)));
  return raw_pdf(objects);
}

TEST(PdfPageLimits, APageOverItsTimeLimitIsAGapAndTheRestGoesOn) {
 for (const Endless kind : {Endless::Forms, Endless::Type3Glyph}) {
  SCOPED_TRACE(kind == Endless::Forms ? "nested forms" : "Type 3 glyph");
  auto doc = open_bytes(endless_first_page(kind));
  ASSERT_EQ(doc->page_count(), 2);

  const PdfText text = extract_text(*doc, {}, 2, kShortLimit);
  EXPECT_EQ(text.full_text, "Quick page\n");
  EXPECT_EQ(text.page_offsets, (std::vector<std::size_t>{0, 0}));

  EXPECT_THROW(render_page_png(*doc, 0, 1.0f, kShortLimit), PageAborted);
  EXPECT_THROW(page_words(*doc, 0, kShortLimit), PageAborted);
  // The document is still usable after an abandoned page.
  EXPECT_GT(render_page_png(*doc, 1, 0.5f, kShortLimit).png.size(), 0u);
  EXPECT_EQ(page_words(*doc, 1).lines.size(), 1u);
 }
}

// The processor time of the whole process.
std::chrono::nanoseconds process_cpu_time() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Waits (generously) until `done` holds; false when it never did.
template <class Done>
bool eventually(Done&& done, std::chrono::seconds patience = 60s) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

TEST(PdfPageLimits, TheLimitCountsTheThreadsOwnProcessorTimeWithAWallClockBackstop) {
  const auto limit = 200ms;
  {
    // Waiting (a busy machine, a lock) is not the page's time: twice the limit asleep is not too long.
    PageCookie cookie(limit);
    std::this_thread::sleep_for(2 * limit);
    EXPECT_NO_THROW(cookie.check("Waiting"));
    // Working is: the work is stopped once it has used the limit.
    volatile unsigned long spin = 0;
    EXPECT_TRUE(eventually([&] {
      for (int i = 0; i < 1'000'000; ++i) spin = spin + 1;
      return cookie.get()->abort != 0;
    }));
    EXPECT_THAT([&] { cookie.check("Drawing the page"); },
                ::testing::ThrowsMessage<PageAborted>("Drawing the page took too long and was stopped"));
  }
  {
    // Work that only waits is stopped by the wall clock, at a few times the limit.
    PageCookie cookie(limit);
    EXPECT_TRUE(eventually([&] { return cookie.get()->abort != 0; }));
    EXPECT_THROW(cookie.check("Waiting"), PageAborted);
  }
}

// One page of `levels` nested isolated knockout groups, each a bitmap of
// the whole page while it is drawn: at a large scale, gigabytes at once.
std::string nested_groups_page(int levels) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
                                      " /Resources << /XObject << /X 5 0 R >> >> >>",
                                      stream_object("/X Do")};
  for (int level = 0; level < levels; ++level) {
    const bool leaf = level + 1 == levels;
    const std::string resources = leaf ? "" : "/Resources << /XObject << /X " + std::to_string(6 + level) + " 0 R >> >>";
    objects.push_back(stream_object(leaf ? "0 0 612 792 re f" : "/X Do",
                                    "/Type /XObject /Subtype /Form /BBox [0 0 612 792]"
                                    " /Group << /S /Transparency /I true /K true >> " + resources));
  }
  return raw_pdf(objects);
}

TEST(PdfPageLimits, APageThatNeedsGigabytesIsStoppedAtItsMemoryBudget) {
  // 30 groups of 124 MB each at this scale: far past the budget (and the
  // test's address-space ceiling), which stops the page at once.
  auto doc = open_bytes(nested_groups_page(30));
  EXPECT_THAT([&] { render_page_png(*doc, 0, 8.0f, 60s); },
              ::testing::ThrowsMessage<PageAborted>("Drawing the page needed too much memory and was stopped"));
  // Within the budget the same page draws.
  EXPECT_GT(render_page_png(*doc, 0, 0.5f, 60s).png.size(), 0u);
}

TEST(PdfPageLimits, ClosingTheDocumentEndsAllItsWork) {
  for (const Endless kind : {Endless::Forms, Endless::Type3Glyph}) {
    SCOPED_TRACE(kind == Endless::Forms ? "nested forms" : "Type 3 glyph");
    auto doc = open_bytes(endless_first_page(kind));
    // Limits far beyond the test: only the close can stop this work.
    auto drawing = std::async(std::launch::async, [&] { render_page_png(*doc, 0, 1.0f, 600s); });
    auto text = std::async(std::launch::async, [&] { extract_text(*doc, {}, 1, 600s); });
    const auto before = process_cpu_time();
    ASSERT_TRUE(eventually([&] { return process_cpu_time() - before > 300ms; }));

    doc->mark_closed();
    ASSERT_EQ(drawing.wait_for(60s), std::future_status::ready);
    ASSERT_EQ(text.wait_for(60s), std::future_status::ready);
    EXPECT_THAT([&] { drawing.get(); },
                ::testing::ThrowsMessage<PageAborted>("Drawing the page was stopped: the document was closed"));
    EXPECT_THROW(text.get(), std::runtime_error);
    // Nothing of it runs on: the process is idle.
    const auto after = process_cpu_time();
    std::this_thread::sleep_for(1s);
    EXPECT_LT(process_cpu_time() - after, 200ms);
  }
}

std::string appearance(const std::string& text) {
  return stream_object("BT /F1 12 Tf 2 10 Td (" + text + ") Tj ET",
                       "/Type /XObject /Subtype /Form /BBox [0 0 200 30] /Resources << /Font << /F1 4 0 R >> >>");
}

// A page whose crop box is its lower-left 400 x 400 points, with a line
// inside it, a line outside it, a free-text annotation and a filled field.
std::string annotated_cropped_page() {
  const std::string contents = text_object("Inside the crop", 50, 100) + text_object("Hidden outside", 450, 700);
  return raw_pdf({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [7 0 R] /DA (/F1 12 Tf 0 g)"
                  " /DR << /Font << /F1 4 0 R >> >> >> >>",
                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [0 0 400 400] /Contents 5 0 R"
                  " /Resources << /Font << /F1 4 0 R >> >> /Annots [6 0 R 7 0 R] >>",
                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                  stream_object(contents),
                  "<< /Type /Annot /Subtype /FreeText /Rect [50 200 250 230] /Contents (Margin note)"
                  " /DA (/F1 12 Tf 0 g) /AP << /N 8 0 R >> >>",
                  "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Field value) /Rect [50 250 250 280]"
                  " /DA (/F1 12 Tf 0 g) /P 3 0 R /AP << /N 9 0 R >> >>",
                  appearance("Margin note"), appearance("Field value")});
}

TEST(PdfPageLimits, TextIsWhatThePageShows) {
  auto doc = open_bytes(annotated_cropped_page());
  const std::string text = extract_text(*doc, {}).full_text;
  std::string words;
  for (const auto& line : page_words(*doc, 0).lines)
    for (const auto& word : line) words += word.text + (word.text.ends_with(' ') ? "" : " ");

  for (const std::string& shown : {"Inside the crop", "Margin note", "Field value"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " missing from: " << text;
    EXPECT_NE(words.find(shown), std::string::npos) << shown << " missing from the words: " << words;
  }
  EXPECT_EQ(text.find("Hidden"), std::string::npos) << text;
  EXPECT_EQ(words.find("Hidden"), std::string::npos) << words;
}

}  // namespace
}  // namespace pelio::pdf
