#include "print/text_pdf.hpp"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.hpp"
#include "util/atomic_file.hpp"

// cairo 1.16's font subsetter loses one buffer while it embeds some
// OpenType (CFF) fonts when a PDF is finished; nothing the caller does can
// free it. Only leaks made inside that call are passed over; the slow
// unwinder is needed to see that call through cairo's frames.
extern "C" const char* __lsan_default_suppressions() { return "leak:cairo_surface_finish\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace pelio::print {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct PipeCloser {
  void operator()(FILE* pipe) const { pclose(pipe); }
};

// Runs one of poppler's tools on `pdf` and answers what it printed.
std::string poppler(const std::string& tool, const std::filesystem::path& pdf) {
  const bool to_stdout = tool.rfind("pdftotext", 0) == 0;
  const std::string command = tool + " '" + pdf.string() + "'" + (to_stdout ? " -" : "") + " 2>/dev/null";
  std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
  std::string out;
  std::array<char, 4096> chunk{};
  while (pipe && fgets(chunk.data(), chunk.size(), pipe.get())) out += chunk.data();
  return out;
}

// Pango, cairo and fontconfig keep their font caches for the life of the
// process; they are let go at the end so the leak checker sees only real leaks.
class FontCachesReleased : public ::testing::Environment {
 public:
  void TearDown() override {
    pango_cairo_font_map_set_default(nullptr);
    cairo_debug_reset_static_data();
    FcFini();
  }
};
const auto* const kFontCaches = ::testing::AddGlobalTestEnvironment(new FontCachesReleased);

class TextPdfTest : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& title, const std::string& text) {
    const auto path = folder_.path() / "print.pdf";
    util::write_file_atomically(path, build_text_pdf(title, text));
    return path;
  }

  storage::testing::TempFolder folder_;
};

TEST_F(TextPdfTest, EveryScriptComesBackFromAnA4PdfWithEveryFontEmbedded) {
  const auto pdf = write("Сказки → Μύθοι",
                         "Жили-были дед да баба.\n\nΜια φορά κι έναν καιρό.\n\nהיה היה פעם\n\n吾輩は猫である。\n\nA → B");
  const std::string info = poppler("pdfinfo", pdf);
  EXPECT_THAT(info, HasSubstr("595.28 x 841.89 pts (A4)"));
  EXPECT_THAT(info, HasSubstr("Title:           Сказки → Μύθοι"));
  const std::string text = poppler("pdftotext", pdf);
  for (const char* expected : {"Сказки → Μύθοι", "Жили-были дед да баба.", "Μια φορά κι έναν καιρό.", "היה היה פעם",
                               "吾輩は猫である。", "→"}) {
    EXPECT_THAT(text, HasSubstr(expected));
  }
  const std::string fonts = poppler("pdffonts", pdf);
  EXPECT_THAT(fonts, HasSubstr("LiberationSerif-Bold"));
  // Columns: name type encoding emb sub uni object ID; every font row says "yes" to embedded.
  std::istringstream rows(fonts);
  std::string row;
  int font_rows = 0;
  while (std::getline(rows, row)) {
    if (row.rfind("name", 0) == 0 || row.rfind("----", 0) == 0 || row.empty()) continue;
    ++font_rows;
    EXPECT_THAT(row, HasSubstr(" yes ")) << row;
  }
  EXPECT_GE(font_rows, 3);
}

TEST_F(TextPdfTest, BlocksBreakAtBlankLinesAndALineFeedInsideIsASpace) {
  const auto pdf = write("T", "one\r\ntwo\n\n\n\nthree");
  EXPECT_THAT(poppler("pdftotext", pdf), HasSubstr("T\none two\nthree\n"));
}

TEST_F(TextPdfTest, ABlockThatWouldPassTheBottomMarginStartsANewPage) {
  // Title line and gap end at 84 pt; each one-word block then takes 16 + 8 pt,
  // so the 30th is the last whose line starts above 785.89 pt.
  std::string text;
  for (int i = 1; i <= 31; ++i) text += "w" + std::to_string(i) + "\n\n";
  const auto pdf = write("T", text);
  EXPECT_THAT(poppler("pdfinfo", pdf), HasSubstr("Pages:           2"));
  const std::string second = poppler("pdftotext -f 2 -l 2", pdf);
  EXPECT_THAT(second, HasSubstr("w31"));
  EXPECT_THAT(second, Not(HasSubstr("w30")));
}

TEST_F(TextPdfTest, AWordWiderThanTheLineIsBrokenInsideTheMargins) {
  const std::string url = "https://example.org/" + std::string(300, 'x');
  const auto pdf = write("T", url);
  const std::string text = poppler("pdftotext", pdf);
  std::string joined;
  for (char c : text) {
    if (c != '\n' && c != '\f') joined += c;
  }
  EXPECT_THAT(joined, HasSubstr(url));
  EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 3);
}

}  // namespace
}  // namespace pelio::print
