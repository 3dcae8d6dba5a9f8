/*
 * Tests the PDF commands and the page image route on documents generated in memory. A document
 * goes in as a blob, and pdf_open answers with its shape and an id. That id is the key for text,
 * words and images until pdf_close ends it. Progress events come through the context's callback
 * into a list guarded by a mutex. Bad command arguments show up as CommandError, bad image paths
 * as ResourceError with an HTTP status.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "pdf/pdf_commands.hpp"
#include "pdf_fixture.hpp"

namespace pelio::pdf {
namespace {

using shell::Json;

class PdfCommands : public ::testing::Test {
 protected:
  // The callback uses the mutex and the event list, which are declared after the context and so
  // built later. No event may be sent while the context is still being constructed.
  PdfCommands()
      : context_(paths(), [this](const std::string& name, const Json& payload) {
          std::lock_guard lock(mutex_);
          events_.push_back({{"name", name}, {"payload", payload}});
        }) {
    register_pdf_commands(commands_, context_);
  }

  static shell::AppPaths paths() {
    const auto root = std::filesystem::temp_directory_path() / "pelio-pdf-commands-test";
    return {root / "data", root / "config", root / "books", root / "print"};
  }

  Json open(const std::string& bytes) {
    return commands_.invoke("pdf_open", {{"blobId", context_.blobs.add(shell::make_memory_blob(bytes))}});
  }

  // Splits the address as a request for an image would: "pdf/x/2.png?scale=0.5" becomes the path
  // "pdf/x/2.png" and the query "scale=0.5". With no question mark, substr takes the whole text
  // and the query is empty. An empty result means no route matched, while a failure inside the
  // route is thrown.
  std::optional<shell::Resource> get(const std::string& path) {
    const auto question = path.find('?');
    const auto route = context_.resources.match(path.substr(0, question));
    if (!route) return std::nullopt;
    return route->first(route->second, question == std::string::npos ? "" : path.substr(question + 1));
  }

  shell::CommandRegistry commands_;
  shell::CoreContext context_;
  std::mutex mutex_;
  std::vector<Json> events_;
};

TEST_F(PdfCommands, OpenReportsDocumentShape) {
  auto recipe = testing::numbered_pages(3);
  recipe.title = "Field Notes";
  // Outline pages count from zero, so "Inner" points at the third page. The word command and the
  // image paths count from one.
  recipe.outline = {{"Start", 0, {{"Inner", 2, {}}}}};
  const Json opened = open(testing::make_pdf(recipe));

  EXPECT_EQ(opened["pageCount"], 3);
  EXPECT_EQ(opened["title"], "Field Notes");
  EXPECT_EQ(opened["outline"],
            Json::parse(R"([{"title":"Start","page":0,"children":[{"title":"Inner","page":2,"children":[]}]}])"));
  ASSERT_EQ(opened["pages"].size(), 3u);
  EXPECT_EQ(opened["pages"][0], Json::parse(R"({"x0":0.0,"y0":0.0,"width":612.0,"height":792.0})"));
  EXPECT_TRUE(opened["docId"].is_string());
}

TEST_F(PdfCommands, ALockedPdfAsksForItsPasswordAndReadsWithIt) {
  auto recipe = testing::numbered_pages(2);
  recipe.user_password = "secret";
  // The same blob serves all three attempts below, so a refused password must leave it usable.
  const std::string blob = context_.blobs.add(shell::make_memory_blob(testing::make_pdf(recipe)));

  // A locked file is a normal answer, not an error. wrongPassword tells a missing password from
  // one that was tried and failed.
  EXPECT_EQ(commands_.invoke("pdf_open", {{"blobId", blob}}),
            Json::parse(R"({"passwordRequired":true,"wrongPassword":false})"));
  EXPECT_EQ(commands_.invoke("pdf_open", {{"blobId", blob}, {"password", "guess"}}),
            Json::parse(R"({"passwordRequired":true,"wrongPassword":true})"));
  const Json opened = commands_.invoke("pdf_open", {{"blobId", blob}, {"password", "secret"}});
  ASSERT_EQ(opened["pageCount"], 2);
  // The text is read on other threads, each unlocking its own copy of the document.
  const Json text = commands_.invoke("pdf_text", {{"docId", opened["docId"]}});
  EXPECT_EQ(text["fullText"], "Page 1\nalpha beta gamma 1\nPage 2\nalpha beta gamma 2\n");
}

TEST_F(PdfCommands, TextWordsAndPageImagesOfAnOpenDocument) {
  const std::string id = open(testing::make_pdf(testing::numbered_pages(12)))["docId"];

  const Json text = commands_.invoke("pdf_text", {{"docId", id}});
  EXPECT_EQ(text["pdfPageOffsets"].size(), 12u);
  EXPECT_EQ(text["pdfPageOffsets"][0], 0);
  EXPECT_TRUE(text["fullText"].get<std::string>().starts_with("Page 1\nalpha beta gamma 1\nPage 2\n"));
  EXPECT_EQ(text["chapterTexts"].size(), 12u);
  EXPECT_EQ(text["chapterTexts"][0]["title"], "Pages 1–1");
  {
    std::lock_guard lock(mutex_);
    // Checked with ASSERT because back() on an empty list is undefined. The lock is there because
    // events may be added from other threads.
    ASSERT_FALSE(events_.empty());
    EXPECT_EQ(events_.back()["name"], "pdf-text-progress");
    // The last event must report all 12 pages done, so a progress display ends at full.
    EXPECT_EQ(events_.back()["payload"], Json({{"docId", id}, {"done", 12}, {"total", 12}}));
  }

  const Json words = commands_.invoke("pdf_words", {{"docId", id}, {"page", 2}});
  EXPECT_EQ(words["page"], 2);
  // The space stays with the word before it, so joining "Page " and "2" gives back the text of the
  // line.
  EXPECT_EQ(words["lines"][0][0]["text"], "Page ");
  EXPECT_EQ(words["lines"][0][1]["text"], "2");

  const auto image = get("pdf/" + id + "/2.png?scale=0.5");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->mime_type, "image/png");
  // A PNG file starts with one non-text byte before the letters "PNG", so the comparison skips it.
  EXPECT_EQ(image->body->view().substr(1, 3), "PNG");
}

TEST_F(PdfCommands, BadRequestsFailClearly) {
  const std::string id = open(testing::make_pdf(testing::numbered_pages(2)))["docId"];
  // The document has two pages, so page 3 is just past the end. The next line checks that a page
  // number given as text is refused, not converted.
  EXPECT_THROW(commands_.invoke("pdf_words", {{"docId", id}, {"page", 3}}), shell::CommandError);
  EXPECT_THROW(commands_.invoke("pdf_words", {{"docId", id}, {"page", "1"}}), shell::CommandError);

  struct RouteCase {
    std::string path;
    int status;
  };
  // Unknown pages, documents and file types are 404, while a scale that cannot be used is 400.
  for (const auto& c : std::vector<RouteCase>{{"pdf/" + id + "/3.png", 404},
                                              {"pdf/" + id + "/0.png", 404},
                                              {"pdf/" + id + "/1.jpg", 404},
                                              {"pdf/nosuchdoc/1.png", 404},
                                              {"pdf/../1.png", 404},
                                              {"pdf/" + id + "/1.png?scale=-2", 400},
                                              {"pdf/" + id + "/1.png?scale=abc", 400}}) {
    try {
      get(c.path);
      // Also reached when no route matches and get returns nothing, so each row has to end in a
      // thrown status.
      ADD_FAILURE() << c.path << " answered";
    } catch (const shell::ResourceError& error) {
      EXPECT_EQ(error.status, c.status) << c.path;
    }
  }

  EXPECT_EQ(commands_.invoke("pdf_close", {{"docId", id}})["closed"], true);
  // Closing twice is not an error; the second call just reports that there was nothing left to
  // close.
  EXPECT_EQ(commands_.invoke("pdf_close", {{"docId", id}})["closed"], false);
  EXPECT_THROW(commands_.invoke("pdf_text", {{"docId", id}}), shell::CommandError);
}

TEST_F(PdfCommands, OpenFailuresCarryTheReason) {
  auto encrypted = testing::numbered_pages(1);
  encrypted.user_password = "pw";
  EXPECT_EQ(open(testing::make_pdf(encrypted)), Json::parse(R"({"passwordRequired":true,"wrongPassword":false})"));
  // Uses try and catch because the message matters here as well as the exception type. FAIL
  // reports the case where the text was accepted as a PDF.
  try {
    open("this is plain text, not a PDF");
    FAIL() << "opened";
  } catch (const shell::CommandError& error) {
    EXPECT_STREQ(error.what(), "Not a readable PDF file");
  }
}

}  // namespace
}  // namespace pelio::pdf
