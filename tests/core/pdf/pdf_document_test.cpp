#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "pdf/pdf_document.hpp"
#include "pdf/pdf_log.hpp"
#include "pdf/pdf_outline.hpp"
#include "pdf/pdf_text.hpp"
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

std::vector<BadInput> bad_inputs() {
  auto encrypted = numbered_pages(2);
  encrypted.user_password = "secret";
  return {
      {"empty", "", "The file is empty"},
      {"not_a_pdf", std::string(4096, 'x') + "PK\x03\x04 this is a zip, not a PDF", "Not a readable PDF file"},
      {"header_only", "%PDF-1.7\n%%EOF\n", "Not a readable PDF file"},
      {"encrypted", make_pdf(encrypted), "The PDF is password-protected"},
      {"no_page_anywhere", testing::raw_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 5 >>"}),
       "The file holds no PDF pages"},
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

std::string page_with(const std::string& parent = "2 0 R") {
  return "<< /Type /Page /Parent " + parent + " /Contents 9 0 R /Resources << /Font << /F1 8 0 R >> >> >>";
}

// Objects 1-7 as given (catalogue first), a font as object 8 and a content
// stream "Readable" as object 9, shared by every page. The text lies inside
// the pages' 300 x 400 box: text outside a page is not extracted.
std::string with_text(std::vector<std::string> objects) {
  objects.resize(7, "<< >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  objects.push_back(testing::stream_object("BT /F1 12 Tf 72 300 Td (Readable) Tj ET"));
  return testing::raw_pdf(objects);
}

struct DamagedTree {
  const char* name;
  std::string bytes;
  int pages;
};

std::vector<DamagedTree> damaged_trees() {
  const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
  // The root's MediaBox is inherited by its pages and must stay with them.
  const auto root = [](const std::string& kids, const std::string& count) {
    return "<< /Type /Pages /MediaBox [0 0 300 400] /Kids " + kids + " /Count " + count + " >>";
  };
  std::vector<std::string> shared = {catalog};
  // Nodes shared by several parents (each listing its kid twice) make MuPDF
  // count 2^20 pages from a few objects; each node is walked once.
  for (int level = 0; level < 5; ++level) {
    const std::string kid = std::to_string(level + 3) + " 0 R";
    shared.push_back("<< /Type /Pages /MediaBox [0 0 300 400] /Kids [" + kid + " " + kid + "] /Count " +
                     std::to_string(1 << (20 - level)) + " >>");
  }
  shared.push_back(page_with("6 0 R"));
  return {
      // 10^10 pages once made the page table alone 22 GB.
      {"count_1e10", with_text({catalog, root("[3 0 R]", "10000000000"), page_with()}), 1},
      {"count_int_max", with_text({catalog, root("[3 0 R]", "2147483647"), page_with()}), 1},
      {"count_two", with_text({catalog, root("[3 0 R]", "2"), page_with()}), 1},
      {"count_short", with_text({catalog, root("[3 0 R 4 0 R]", "1"), page_with(), page_with()}), 2},
      // The root lists itself first: MuPDF's look-up of page 1 meets the loop.
      {"kids_loop", with_text({catalog, root("[2 0 R 3 0 R 2 0 R]", "1000000"), page_with()}), 1},
      {"shared_nodes", with_text(shared), 2},
      // No tree at all: the pages are found by scanning the objects.
      {"no_tree", with_text({"<< /Type /Catalog >>", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                             "<< /Type /Page /MediaBox [0 0 300 400] /Contents 9 0 R"
                             " /Resources << /Font << /F1 8 0 R >> >> >>"}),
       1},
  };
}

TEST(PdfDocument, DamagedPageTreesOpenThePagesTheyHold) {
  for (const auto& input : damaged_trees()) {
    SCOPED_TRACE(input.name);
    std::shared_ptr<PdfDocument> doc;
    ASSERT_NO_THROW(doc = open_bytes(input.bytes));
    ASSERT_EQ(doc->page_count(), input.pages);
    const auto boxes = doc->page_boxes();
    ASSERT_EQ(boxes.size(), static_cast<size_t>(input.pages));
    EXPECT_EQ(boxes.back().width(), 300);
    EXPECT_EQ(doc->page_box(input.pages - 1).height(), 400);
    // Another opening over the same bytes (text extraction's) sees the same pages.
    const PdfText text = extract_text(*doc, {});
    EXPECT_EQ(text.page_offsets.size(), static_cast<size_t>(input.pages));
    EXPECT_EQ(text.full_text.substr(0, 9), "Readable\n");
  }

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
