/*
 * Runs the EPUB commands and the book resource route against archives built in memory. A test
 * stores the archive as a blob, passes the blob's id to epub_open and takes a bookId from the
 * answer; epub_text, epub_close and the paths under book/ then depend on that id. Commands go
 * through the registry, resources through the route table of the shared context, and emitted
 * events collect in a vector that the tests read back.
 */
#include "epub/epub_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "epub_fixture.hpp"

namespace pelio::epub {
namespace {

using ::testing::HasSubstr;
using ::testing::Pair;
using shell::Json;
using testing::FixtureBook;
using testing::make_epub;
using testing::xhtml_page;

class EpubCommands : public ::testing::Test {
 protected:
  EpubCommands()
      : context(shell::AppPaths{"/nonexistent/data", "/nonexistent/config", "/nonexistent/books", "/nonexistent/print"},
                [this](const std::string& name, const Json& payload) { events.emplace_back(name, payload); }) {
    register_epub_commands(registry, context);
  }

  // Goes through the blob store because epub_open takes a blob id, not bytes. A failure to open
  // passes through as an exception, which the tests of bad books rely on.
  Json open(const std::string& bytes) {
    const std::string blob = context.blobs.add(shell::make_memory_blob(bytes));
    return registry.invoke("epub_open", {{"blobId", blob}});
  }

  // A path that matches no route is turned into the same ResourceError a handler would throw, so
  // status_of() needs only one kind of failure.
  shell::Resource get(const std::string& path) {
    const auto route = context.resources.match(path);
    if (!route) throw shell::ResourceError{404, "no route"};
    return route->first(route->second, "");
  }

  // Gives 200 when the handler returns at all. Only ResourceError is translated; another exception
  // type escapes and fails the test.
  int status_of(const std::string& path) {
    try {
      get(path);
      return 200;
    } catch (const shell::ResourceError& error) {
      return error.status;
    }
  }

  static FixtureBook sample_book() {
    FixtureBook book;
    book.title = "Sample";
    // 150 characters, because epub_text makes a chapter only of items with more than 100; a
    // shorter paragraph would leave chapterTexts empty.
    const std::string paragraph = "<p>" + std::string(150, 'w') + "</p>";
    book.sections = {{"text/one.xhtml", "one", xhtml_page(paragraph + "<script>alert(1)</script><img src='x' onerror='alert(2)'/>")},
                     {"text/two.xhtml", "two", xhtml_page(paragraph)}};
    // The second entry is nested and carries a fragment, so the tests cover both child entries and
    // the matching of a label to a file whose href has no fragment.
    book.toc = {{"text/one.xhtml", "First", {{"text/two.xhtml#x", "Second"}}}};
    book.extra_entries = {{"OEBPS/style/book.css", "body{}"}, {"OEBPS/js/run.js", "alert(3)"}};
    return book;
  }

  shell::CommandRegistry registry;
  // Declared before context, since members are built in order and destroyed in reverse: the
  // callback held by context writes here, so this vector must exist first and go last.
  std::vector<std::pair<std::string, Json>> events;
  shell::CoreContext context;
};

TEST_F(EpubCommands, OpenAnswersWhatTheReaderNeeds) {
  const Json book = open(make_epub(sample_book()));
  EXPECT_EQ(book["title"], "Sample");
  EXPECT_EQ(book["metadata"]["creators"], Json::array({"Ann Author"}));
  ASSERT_EQ(book["spine"].size(), 2u);
  // The fixture writes the href as text/two.xhtml; the answer has it joined to the package folder.
  // The index counts from zero.
  EXPECT_EQ(book["spine"][1], Json({{"href", "OEBPS/text/two.xhtml"},
                                     {"idref", "two"},
                                     {"mediaType", "application/xhtml+xml"},
                                     {"linear", true},
                                     {"index", 1}}));
  EXPECT_EQ(book["toc"], Json::parse(R"([{"label":"First","href":"OEBPS/text/one.xhtml","children":[
      {"label":"Second","href":"OEBPS/text/two.xhtml#x","children":[]}]}])"));
  EXPECT_EQ(book["entries"]["mimetype"], 20);
  EXPECT_EQ(book["entries"]["OEBPS/style/book.css"], 6);
  EXPECT_TRUE(book["entries"].contains("OEBPS/content.opf"));
  EXPECT_EQ(book["packagePath"], "OEBPS/content.opf");  // the window reads the same package
  EXPECT_EQ(book["bookId"].get<std::string>().size(), 32u);

  FixtureBook untitled = sample_book();
  // An empty title makes the fixture leave out dc:title altogether, and the answer then holds null
  // instead of an empty string.
  untitled.title = "";
  EXPECT_TRUE(open(make_epub(untitled))["title"].is_null());
}

TEST_F(EpubCommands, TextGivesChaptersWithOffsetsAndReportsProgress) {
  const std::string id = open(make_epub(sample_book()))["bookId"];
  const Json text = registry.invoke("epub_text", {{"bookId", id}});
  const std::string body(150, 'w');
  EXPECT_EQ(text["fullText"], body + "\n\n" + body);  // the script's text is never shown
  ASSERT_EQ(text["chapterTexts"].size(), 2u);
  // The first chapter fills 0 to 150 and the blank line between chapters takes two units, so the
  // second starts at 152 and ends at 302, one past its last character.
  EXPECT_EQ(text["chapterTexts"][1],
            Json({{"title", "Second"}, {"href", "OEBPS/text/two.xhtml"}, {"pos", 152}, {"end", 302}}));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().first, "epub-text-progress");
  EXPECT_EQ(events.back().second, Json({{"bookId", id}, {"done", 2}, {"total", 2}}));

  EXPECT_EQ(registry.invoke("epub_text", {{"bookId", id}}), text);  // extracted once, answered again
  EXPECT_THROW(registry.invoke("epub_text", {{"bookId", "nope"}}), shell::CommandError);
}

TEST_F(EpubCommands, BookRouteServesEntriesWithTheirTypeAndNoScript) {
  const std::string id = open(make_epub(sample_book()))["bookId"];
  const std::string base = "book/" + id + "/";

  const shell::Resource page = get(base + "OEBPS/text/one.xhtml");
  EXPECT_EQ(page.mime_type, "application/xhtml+xml");
  EXPECT_THAT(page.body->view(), HasSubstr("<script>"));  // served as written; the header disarms it
  EXPECT_THAT(page.headers, ::testing::Contains(Pair("Content-Security-Policy",
                                                     "default-src pelio: data: blob:; style-src pelio: data: blob: "
                                                     "'unsafe-inline'; script-src 'none'; object-src 'none'")));

  EXPECT_EQ(get(base + "OEBPS/style/book.css").mime_type, "text/css");
  // A script entry is handed out as plain text, so its media type does not name it as runnable
  // code.
  EXPECT_EQ(get(base + "OEBPS/js/run.js").mime_type, "text/plain");
  // The escaped dots are decoded before the path is resolved: OEBPS/text/../style/book.css becomes
  // OEBPS/style/book.css, which is still inside the archive.
  EXPECT_EQ(get(base + "OEBPS/text/%2E%2E/style/book.css").body->view(), "body{}");

  EXPECT_EQ(status_of(base + "../../etc/passwd"), 404);
  // Two steps up from OEBPS climb above the archive root, so nothing is served, escaped or not.
  EXPECT_EQ(status_of(base + "OEBPS/%2E%2E/%2E%2E/x"), 404);
  EXPECT_EQ(status_of(base + "OEBPS/missing.xhtml"), 404);
  EXPECT_EQ(status_of("book/unknown/OEBPS/text/one.xhtml"), 404);

  EXPECT_EQ(registry.invoke("epub_close", {{"bookId", id}}), Json({{"closed", true}}));
  EXPECT_EQ(status_of(base + "OEBPS/text/one.xhtml"), 404);
  // Closing twice is no error; the second answer only says that there was nothing left to close.
  EXPECT_EQ(registry.invoke("epub_close", {{"bookId", id}}), Json({{"closed", false}}));
}

TEST_F(EpubCommands, OversizedEntryIsRefusedByTheRoute) {
  FixtureBook book = sample_book();
  book.extra_entries.push_back({"OEBPS/bomb.bin", std::string(4 << 20, '\0')});
  const std::string id = open(make_epub(book))["bookId"];
  // The book itself opens with the oversized entry in it. The refusal comes when that entry is
  // requested, and its neighbours are still served.
  EXPECT_EQ(status_of("book/" + id + "/OEBPS/bomb.bin"), 500);
  EXPECT_EQ(status_of("book/" + id + "/OEBPS/style/book.css"), 200);

  // A chapter past the limits is a page that says so, never the error's words.
  book.sections.push_back({"text/bomb.xhtml", "bomb", xhtml_page(std::string(4 << 20, ' '))});
  // The changed book is opened afresh and addressed by the new id, because the first id belongs to
  // the archive without the chapter.
  const std::string second = open(make_epub(book))["bookId"];
  const shell::Resource chapter = get("book/" + second + "/OEBPS/text/bomb.xhtml");
  EXPECT_EQ(chapter.mime_type, "text/html");
  EXPECT_THAT(chapter.body->view(), HasSubstr(">This chapter cannot be shown<"));
}

TEST_F(EpubCommands, BadBooksFailWithTheirReason) {
  // A plain string here must equal the whole message, while HasSubstr below accepts further words
  // around the reason.
  EXPECT_THAT([&] { open("not a zip"); }, ::testing::ThrowsMessage<std::exception>("Not a ZIP archive"));
  EXPECT_THAT([&] { registry.invoke("epub_open", {{"blobId", "missing"}}); },
              ::testing::ThrowsMessage<shell::CommandError>(HasSubstr("Unknown blob")));
}

}  // namespace
}  // namespace pelio::epub
