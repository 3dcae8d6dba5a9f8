#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "pdf/pdf_document.hpp"
#include "pdf/pdf_log.hpp"
#include "pdf/pdf_outline.hpp"
#include "pdf_fixture.hpp"

namespace pelio::pdf {
namespace {

using testing::FixtureOutline;
using testing::make_pdf;
using testing::numbered_pages;

std::shared_ptr<PdfDocument> open_bytes(std::string bytes) {
  return PdfDocument::open(shell::make_memory_blob(std::move(bytes)));
}

TEST(PdfDocument, ReadsPageCountTitleAndBounds) {
  auto recipe = numbered_pages(3);
  recipe.pages[1].width = 842;  // a landscape page in the middle
  recipe.pages[1].height = 595;
  recipe.title = "Über die Brücke";
  auto doc = open_bytes(make_pdf(recipe));

  EXPECT_EQ(doc->page_count(), 3);
  EXPECT_EQ(doc->title(), "Über die Brücke");
  const auto boxes = doc->page_boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_FLOAT_EQ(boxes[0].width(), 612);
  EXPECT_FLOAT_EQ(boxes[0].height(), 792);
  EXPECT_FLOAT_EQ(boxes[1].width(), 842);
  EXPECT_FLOAT_EQ(boxes[1].height(), 595);
  for (int i = 0; i < 3; ++i) {
    const PageBox loaded = doc->page_box(i);
    EXPECT_FLOAT_EQ(loaded.width(), boxes[i].width()) << "page " << i;
    EXPECT_FLOAT_EQ(loaded.height(), boxes[i].height()) << "page " << i;
  }
}

TEST(PdfDocument, TitleIsEmptyWithoutMetadata) {
  EXPECT_EQ(open_bytes(make_pdf(numbered_pages(1)))->title(), "");
}

TEST(PdfDocument, OutlineKeepsNestingAndZeroBasedTargets) {
  auto recipe = numbered_pages(6);
  recipe.outline = {{"Part One", 0, {{"Chapter 1", 1, {}}, {"Chapter 2", 3, {{"Section 2.1", 4, {}}}}}},
                  {"No target", -1, {}},
                  {"Appendix", 5, {}}};
  auto doc = open_bytes(make_pdf(recipe));
  const auto outline = load_outline(*doc);

  ASSERT_EQ(outline.size(), 3u);
  EXPECT_EQ(outline[0].title, "Part One");
  EXPECT_EQ(outline[0].page, 0);
  ASSERT_EQ(outline[0].children.size(), 2u);
  EXPECT_EQ(outline[0].children[0].page, 1);
  EXPECT_EQ(outline[0].children[1].title, "Chapter 2");
  EXPECT_EQ(outline[0].children[1].page, 3);
  ASSERT_EQ(outline[0].children[1].children.size(), 1u);
  EXPECT_EQ(outline[0].children[1].children[0].title, "Section 2.1");
  EXPECT_EQ(outline[0].children[1].children[0].page, 4);
  EXPECT_EQ(outline[1].page, -1);
  EXPECT_EQ(outline[2].page, 5);
  EXPECT_TRUE(load_outline(*open_bytes(make_pdf(numbered_pages(2)))).empty());
}

struct BadInput {
  const char* name;
  std::string bytes;
  const char* reason;  // start of the expected message
};

std::vector<BadInput> bad_inputs() {
  auto encrypted = numbered_pages(2);
  encrypted.user_password = "secret";
  return {
      {"empty", "", "The file is empty"},
      {"not_a_pdf", std::string(4096, 'x') + "PK\x03\x04 this is a zip, not a PDF", "Not a readable PDF file ("},
      {"header_only", "%PDF-1.7\n%%EOF\n", "Not a readable PDF file ("},
      {"encrypted", make_pdf(encrypted), "The PDF is password-protected"},
  };
}

TEST(PdfDocument, UnopenableFilesFailWithAClearReason) {
  for (const auto& input : bad_inputs()) {
    try {
      open_bytes(input.bytes);
      ADD_FAILURE() << input.name << " opened";
    } catch (const PdfOpenError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(input.reason, 0), 0u) << input.name << ": " << error.what();
    }
  }
}

TEST(PdfDocument, MupdfMessagesGoToOurLog) {
  std::mutex mutex;
  std::vector<std::string> messages;
  set_log_sink([&](LogLevel, std::string_view message) {
    std::lock_guard lock(mutex);
    messages.emplace_back(message);
  });
  EXPECT_THROW(open_bytes("%PDF-1.4\n1 0 obj << /Type /Catalog >> garbage"), PdfOpenError);
  set_log_sink({});
  std::lock_guard lock(mutex);
  EXPECT_FALSE(messages.empty());
}

}  // namespace
}  // namespace pelio::pdf
