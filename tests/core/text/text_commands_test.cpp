// The bridge commands, called the way the page calls them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../storage/temp_folder.hpp"
#include "docx_fixture.hpp"
#include "shell/core_context.hpp"
#include "text/text_commands.hpp"

namespace pelio::text {
namespace {

using shell::Json;

// Google Test builds a new fixture for each test, so blobs and granted paths do not carry over.
// Members are set up in the order they are declared: the home path must precede the context built
// from it. The registry comes last, so it is destroyed before the objects its commands were
// registered with.
class TextCommands : public ::testing::Test {
 protected:
  TextCommands() : context_(shell::AppPaths{home_, home_, home_ / "books", home_ / "print"}) {
    register_text_commands(registry_, context_, granted_paths_);
  }

  // Returns the id under which a command finds the bytes, as the page would pass it.
  std::string add_blob(std::string bytes) { return context_.blobs.add(shell::make_memory_blob(std::move(bytes))); }
  Json invoke(const std::string& name, const Json& args) { return registry_.invoke(name, args); }

  std::filesystem::path home_ = std::filesystem::temp_directory_path() / "pelio-text-commands-test";
  shell::GrantedPaths granted_paths_;
  shell::CoreContext context_;
  shell::CommandRegistry registry_;
};

TEST_F(TextCommands, TextLoadGivesPagesChaptersAndContentsInUtf16Offsets) {
  std::string text = "\xF0\x9F\x93\x96 My Book\n\nCHAPTER ONE\n";
  // With the two words of its heading, chapter one has 702 words and needs two pages of up to 600.
  for (int i = 0; i < 700; ++i) text += "word ";
  text += "\n\nCHAPTER TWO\nthe end\n";
  // The byte order mark is put on the blob alone, so the comparison with the text below shows that
  // it is removed.
  const Json result = invoke("text_load", {{"blobId", add_blob("\xEF\xBB\xBF" + text)}});
  EXPECT_FALSE(result["blank"].get<bool>());
  EXPECT_EQ(result["text"], text);
  EXPECT_EQ(result["title"], "\xF0\x9F\x93\x96 My Book");
  ASSERT_EQ(result["chapters"].size(), 2u);
  EXPECT_EQ(result["chapters"][0]["title"], "CHAPTER ONE");
  // Two units for the emoji, eight for the blank and the words, and two line breaks make 12.
  // Counted in UTF-8 bytes it would be 14.
  EXPECT_EQ(result["chapters"][0]["pos"], 12);  // the book emoji is two code units
  EXPECT_FALSE(result["chapters"][0].contains("text"));
  // The title line, chapter one (702 words), chapter two: each chapter starts a page.
  ASSERT_EQ(result["pages"].size(), 4u);
  EXPECT_EQ(result["pages"][1]["start"], result["pages"][0]["end"]);
  EXPECT_EQ(result["pages"][1]["start"], 12);
  // Chapter one fills pages 2 and 3, which puts chapter two on page 4. Page numbers in the
  // contents start at 1.
  EXPECT_EQ(result["toc"], Json::parse(R"([{"label":"CHAPTER ONE","page":2},{"label":"CHAPTER TWO","page":4}])"));
}

TEST_F(TextCommands, BlankOrInvalidText) {
  EXPECT_TRUE(invoke("text_load", {{"blobId", add_blob(" \r\n\t ")}})["blank"].get<bool>());
  EXPECT_TRUE(invoke("text_load", {{"blobId", add_blob("")}})["blank"].get<bool>());
  // The byte is not valid UTF-8 here, so it becomes one replacement character and the rest of the
  // text loads normally.
  const Json result = invoke("text_load", {{"blobId", add_blob("caf\xE9 ok")}});
  EXPECT_EQ(result["text"], "caf\xEF\xBF\xBD ok");
  EXPECT_THROW(invoke("text_load", {{"blobId", "nope"}}), std::exception);
}

TEST_F(TextCommands, TextLayoutOfDecodedText) {
  // Takes the text itself instead of a blob id. Without headings the whole text is a single
  // section that carries its own text, and the contents list pages instead of that section.
  const Json result = invoke("text_layout", {{"text", "short text"}});
  EXPECT_EQ(result["title"], "short text");
  EXPECT_EQ(result["chapters"][0]["text"], "short text");
  EXPECT_EQ(result["toc"], Json::parse(R"([{"label":"Page 1","page":1}])"));
}

TEST_F(TextCommands, DocxConvertReportsProblemsAndPages) {
  // These four bytes open the compound file format of old Word documents. Such a file is reported
  // as a problem in the result, not thrown as an error.
  const Json legacy = invoke("docx_convert", {{"blobId", add_blob("\xD0\xCF\x11\xE0 old")}});
  EXPECT_EQ(legacy["problem"], "legacy_doc");
  EXPECT_EQ(invoke("docx_convert", {{"blobId", add_blob("%PDF-1.4")}})["message"], "Not a valid .docx file.");

  testing::DocxFixture doc;
  doc.styles = testing::heading_styles();
  doc.body = testing::styled_paragraph("Heading1", "Opening") + testing::text_paragraph("Some text here.") +
             testing::styled_paragraph("Heading1", "Closing") + testing::text_paragraph("More text.");
  const Json result = invoke("docx_convert", {{"blobId", add_blob(doc.build())}});
  EXPECT_TRUE(result["problem"].is_null());
  EXPECT_EQ(result["pageKind"], "html");
  // Two line breaks follow each paragraph, the last one included, which makes this text 47 units
  // long.
  EXPECT_EQ(result["text"], "Opening\n\nSome text here.\n\nClosing\n\nMore text.\n\n");
  // The page runs to 71, the length of the HTML and not of the 47-unit text: with page kind html,
  // page positions count in the HTML.
  EXPECT_EQ(result["pages"], Json::parse(R"([{"start":0,"end":71}])"));
  EXPECT_EQ(result["html"].get<std::string>().size(), 71u);
  EXPECT_EQ(result["toc"], Json::parse(R"([{"label":"Opening","page":1},{"label":"Closing","page":2}])"));
  // The blob starts like a zip archive but cannot be read as one, and that is thrown instead of
  // being returned as a problem.
  EXPECT_THROW(invoke("docx_convert", {{"blobId", add_blob("PK\x03\x04 broken")}}), std::exception);
}

TEST_F(TextCommands, MarkdownAndHtmlBooks) {
  const Json md = invoke("markdown_render", {{"blobId", add_blob("# Hi\n\n<script>x()</script>text\n")}});
  EXPECT_EQ(md["html"], "<h1 id=\"doc-hi\">Hi</h1>\ntext\n");  // a closed script block is dropped, never run
  const Json book = invoke("html_book_load", {{"blobId", add_blob("<title>T</title><p>b</p>")}});
  // Compares the whole object, so an added or renamed key fails here as well.
  EXPECT_EQ(book, Json::parse(R"({"title":"T","html":"<p>b</p>","text":"b"})"));
  EXPECT_TRUE(invoke("html_book_load", {{"blobId", add_blob("<p>b</p>")}})["title"].is_null());
}

// A Markdown file's headings are its chapters and contents; pictures next to
// it show only when the page names the file the user chose.
TEST_F(TextCommands, MarkdownContentsAndPicturesOfAChosenFile) {
  const storage::testing::TempFolder folder;
  std::ofstream(folder.path() / "figure.png") << "\x89PNG";
  // The Markdown file itself is not written to disk: its content comes from the blob, and the path
  // serves to find the folder of the pictures.
  const std::string file = (folder.path() / "README.md").string();
  const std::string source = "# Intro\n\nHello ![f](figure.png)\n\n## Use it\n\nMore.\n";
  EXPECT_THROW(invoke("markdown_render", {{"blobId", add_blob(source)}, {"path", file}}), shell::CommandError);

  // Granting after the commands were registered is enough; they see the current set of paths when
  // they are invoked.
  granted_paths_.grant(file);
  const Json md = invoke("markdown_render", {{"blobId", add_blob(source)}, {"path", file}});
  EXPECT_EQ(md["text"], "Intro\nHello \nUse it\nMore.\n");  // a description is no text of the page
  // Positions count in the text and not in the Markdown source: "Intro" with its break is 6 and
  // "Hello " with its break 7, so the second chapter starts at 13.
  EXPECT_EQ(md["chapters"], Json::parse(R"([{"title":"Intro","pos":0,"end":13},{"title":"Use it","pos":13,"end":26}])"));
  // Beside the page, an entry carries the id of its heading, so two headings on the same page can
  // still be told apart.
  EXPECT_EQ(md["toc"], Json::parse(R"([{"label":"Intro","page":1,"id":"doc-intro"},{"label":"Use it","page":1,"id":"doc-use-it"}])"));
  const std::string html = md["html"];
  const size_t src = html.find("src=\"pelio://app/markdown/");
  ASSERT_NE(src, std::string::npos) << html;
  // Five characters cover the attribute name, the equals sign and the opening quote; the address
  // ends before the next quote.
  const std::string url = html.substr(src + 5, html.find('"', src + 5) - src - 5);
  // Routes are matched without scheme and host, so that prefix is cut off. The handler then gets
  // the rest of the path, which follows the same way as a request for the picture from the page.
  const auto route = context_.resources.match(url.substr(std::string("pelio://app/").size()));
  ASSERT_TRUE(route.has_value()) << url;
  EXPECT_EQ(route->first(route->second, "").mime_type, "image/png");
}

}  // namespace
}  // namespace pelio::text
