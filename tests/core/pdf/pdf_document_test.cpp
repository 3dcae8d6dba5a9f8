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
  const char* reason;  // the whole message: MuPDF's own wording stays in the log
};

// A one-page tree whose root claims `count` pages; `kids` is the root's Kids.
std::string lying_page_tree(const std::string& count, const std::string& kids = "[3 0 R]") {
  return testing::raw_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                           "<< /Type /Pages /Kids " + kids + " /Count " + count + " >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"});
}

constexpr const char* kDamagedPageTree = "The PDF is damaged: its page tree lists more pages than it holds";

std::vector<BadInput> bad_inputs() {
  auto encrypted = numbered_pages(2);
  encrypted.user_password = "secret";
  return {
      {"empty", "", "The file is empty"},
      {"not_a_pdf", std::string(4096, 'x') + "PK\x03\x04 this is a zip, not a PDF", "Not a readable PDF file"},
      {"header_only", "%PDF-1.7\n%%EOF\n", "Not a readable PDF file"},
      {"encrypted", make_pdf(encrypted), "The PDF is password-protected"},
      // 10^10 pages once made the page table alone 22 GB.
      {"count_1e10", lying_page_tree("10000000000"), kDamagedPageTree},
      {"count_int_max", lying_page_tree("2147483647"), kDamagedPageTree},
      {"count_two", lying_page_tree("2"), kDamagedPageTree},
      {"kids_loop", lying_page_tree("1000000", "[2 0 R 3 0 R 2 0 R]"), kDamagedPageTree},
  };
}

TEST(PdfDocument, UnopenableFilesFailWithAClearReason) {
  for (const auto& input : bad_inputs()) {
    try {
      open_bytes(input.bytes);
      ADD_FAILURE() << input.name << " opened";
    } catch (const PdfOpenError& error) {
      EXPECT_EQ(std::string(error.what()), input.reason) << input.name;
    }
  }
}

TEST(PdfDocument, PageCountMustBeHeldByThePageTree) {
  // Nodes shared by several parents (each listing its kid twice) make MuPDF
  // count 2^20 pages from a few objects; each node is walked once.
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
  const int depth = 20;
  for (int level = 0; level < depth; ++level) {
    const std::string kid = std::to_string(level + 3) + " 0 R";
    objects.push_back("<< /Type /Pages /Kids [" + kid + " " + kid + "] /Count " + std::to_string(1 << (depth - level)) +
                      " >>");
  }
  objects.push_back("<< /Type /Page /MediaBox [0 0 612 792] >>");
  EXPECT_THROW(
      try { open_bytes(testing::raw_pdf(objects)); } catch (const PdfOpenError& error) {
        EXPECT_STREQ(error.what(), kDamagedPageTree);
        throw;
      },
      PdfOpenError);

  // A tree of two branches that tells the truth opens, with every page.
  auto doc = open_bytes(testing::raw_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                          "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 >>",
                                          "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>",
                                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>",
                                          "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 612 792] >>",
                                          "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 612 792] >>"}));
  EXPECT_EQ(doc->page_count(), 3);
  EXPECT_EQ(doc->page_boxes().size(), 3u);
}

TEST(PdfDocument, UnlocksWithTheEmptyPasswordOrTheRightOne) {
  auto owner_only = numbered_pages(1);
  owner_only.owner_password = "owner";  // no user password: anyone may read it
  EXPECT_EQ(open_bytes(make_pdf(owner_only))->page_count(), 1);

  // Only the attachment is encrypted: the page opens with no password at all.
  EXPECT_EQ(open_bytes(testing::attachment_encrypted_pdf("Open text", "secret"))->page_count(), 1);

  auto locked = numbered_pages(2);
  locked.user_password = "secret";
  const std::string bytes = make_pdf(locked);
  struct Try {
    const char* password;
    bool opens;
    bool wrong;
  };
  for (const Try& attempt : {Try{"", false, false}, Try{"Secret", false, true}, Try{"secret", true, false},
                             Try{"secret-owner", true, false}}) {
    try {
      EXPECT_EQ(PdfDocument::open(shell::make_memory_blob(bytes), attempt.password)->page_count(), 2);
      EXPECT_TRUE(attempt.opens) << attempt.password;
    } catch (const PdfPasswordError& error) {
      EXPECT_FALSE(attempt.opens) << attempt.password;
      EXPECT_EQ(error.wrong_password(), attempt.wrong) << attempt.password;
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
