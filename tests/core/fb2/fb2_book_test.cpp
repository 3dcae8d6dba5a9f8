// FictionBook documents written by the tests, read as the reader reads them.
#include <gtest/gtest.h>

#include <filesystem>

#include "cover_test_images.hpp"
#include "fb2/fb2_book.hpp"
#include "fb2/fb2_commands.hpp"
#include "fb2/xml_encoding.hpp"
#include "shell/core_context.hpp"
#include "text/base64.hpp"
#include "util/work_deadline.hpp"

namespace pelio::fb2 {
namespace {

// Pastes the four fragments together as raw markup with nothing escaped, so a caller must pass
// well-formed XML whose bytes are already in the encoding its declaration names. The root element
// binds the prefix `l`, and the `l:href` of a cover picture depends on it.
std::string fiction_book(const std::string& declaration, const std::string& description, const std::string& bodies,
                         const std::string& binaries = "") {
  return declaration +
         "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
         "xmlns:l=\"http://www.w3.org/1999/xlink\"><description>" +
         description + "</description>" + bodies + binaries + "</FictionBook>";
}

const std::string kUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The source is single-byte windows-1251 while the expected strings are UTF-8, so title, author
// and text match only if the bytes are converted on the way in.
TEST(Fb2Book, Windows1251BookWithVerseAndCover) {
  // "Война и мир" and "Лев Толстой" in Windows-1251.
  const std::string title_1251 = "\xC2\xEE\xE9\xED\xE0 \xE8 \xEC\xE8\xF0";
  const std::string title_utf8 = "\xD0\x92\xD0\xBE\xD0\xB9\xD0\xBD\xD0\xB0 \xD0\xB8 \xD0\xBC\xD0\xB8\xD1\x80";
  const std::string cover = library::testing::solid_jpeg(40, 56, 20, 20, 220);
  const std::string book = fiction_book(
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>",
      "<title-info><author><first-name>\xCB\xE5\xE2</first-name><last-name>\xD2\xEE\xEB\xF1\xF2\xEE\xE9</last-name>"
      "</author><book-title>" + title_1251 + "</book-title>"
      "<coverpage><image l:href=\"#cover.jpg\"/></coverpage></title-info>",
      "<body><section><title><p>Part one</p><p>The storm</p></title>"
      "<epigraph><p>An epigraph</p><text-author>Someone</text-author></epigraph>"
      "<p>Prose <emphasis>with</emphasis> words.</p><subtitle>* * *</subtitle>"
      "<poem><stanza><v>First line</v><v>Second line</v></stanza><stanza><v>Third</v></stanza></poem>"
      "<table><tr><th>Name</th><th>Age</th></tr><tr><td>Ann</td><td>7</td></tr></table>"
      "</section></body>",
      "<binary id=\"cover.jpg\" content-type=\"image/jpeg\">\n" + text::base64_encode(cover) + "\n</binary>");
  const Fb2Book result = load_fb2(book);
  EXPECT_EQ(result.title, title_utf8);
  EXPECT_EQ(result.author, "\xD0\x9B\xD0\xB5\xD0\xB2 \xD0\xA2\xD0\xBE\xD0\xBB\xD1\x81\xD1\x82\xD0\xBE\xD0\xB9");
  // The separators carry the structure: a blank line between blocks and between stanzas, two blank
  // lines before a section title, a single newline between the paragraphs of one title, between
  // verse lines and between table rows, and a tab between cells. The book title is put in front of
  // the body as a heading.
  EXPECT_EQ(result.text, title_utf8 +
                             "\n\n\nPart one\nThe storm\n\nAn epigraph\n\nSomeone\n\nProse with words.\n\n* * *\n\n"
                             "First line\nSecond line\n\nThird\n\nName\tAge\nAnn\t7");
  // The base64 inside the binary element has a newline on both sides, so decoding has to skip
  // white space and still return the very same bytes.
  EXPECT_EQ(result.cover, cover);
}

// The description names no title, so the name is taken from the title of the main body. Paragraph
// `b` lies inside two sections, and a walk that gathered the text of both would give it twice.
TEST(Fb2Book, NestedSectionsGiveEachParagraphOnce) {
  const Fb2Book result = load_fb2(fiction_book(
      kUtf8, "<title-info></title-info>",
      "<body><title><p>Book Name</p></title><section><title><p>One</p></title><p>a</p>"
      "<section><title><p>One.1</p></title><p>b</p></section></section><section><p>c</p></section></body>"
      "<body name=\"notes\"><section><p>note</p></section></body>"));
  EXPECT_EQ(result.title, "Book Name");
  // "Book Name" stands here twice: once as the heading in front of the text, once as the title of
  // the body itself. The section holding `c` has no title, so one blank line precedes it where
  // titled sections get two.
  EXPECT_EQ(result.text, "Book Name\n\n\nBook Name\n\n\nOne\n\na\n\n\nOne.1\n\nb\n\nc\n\nnote");
}

// White space between two inline elements is text and shrinks to one space, so a newline with two
// blanks gives "a bc". Names such as `nbsp` and `mdash` are not predefined in XML, yet must become
// characters. An escaped ampersand is resolved once: `&amp;nbsp;` ends as the six characters
// `&nbsp;`, not as a space.
TEST(Fb2Book, InlineMarkupKeepsTheSpacesAndCharactersBetweenWords) {
  const struct {
    const char* paragraph;
    const char* text;
  } cases[] = {
      {"<strong>One</strong> <emphasis>two</emphasis>", "One two"},
      {"<emphasis>a</emphasis>\n  <strong>b</strong>c", "a bc"},
      {"no&nbsp;break &mdash; &laquo;quoted&raquo;", "no\xC2\xA0" "break \xE2\x80\x94 \xC2\xABquoted\xC2\xBB"},
      {"&amp;nbsp; stays as written", "&nbsp; stays as written"},
  };
  for (const auto& c : cases) {
    // With an empty title-info there is no heading, so the text is the paragraph alone.
    const std::string book = fiction_book(kUtf8, "<title-info></title-info>", std::string("<body><p>") + c.paragraph + "</p></body>");
    EXPECT_EQ(load_fb2(book).text, c.text) << c.paragraph;
  }
}

TEST(Fb2Book, HostileAndOddInputs) {
  // No entity from a DTD is expanded; the document parses without it.
  const std::string with_dtd =
      "<?xml version=\"1.0\"?><!DOCTYPE FictionBook [<!ENTITY boom \"BOOM\">]>"
      "<FictionBook><body><p>safe &boom; text</p></body></FictionBook>";
  const std::string text = load_fb2(with_dtd).text;
  // This checks that the declared value stays out of the text; what remains in place of the
  // reference is left open.
  EXPECT_EQ(text.find("BOOM"), std::string::npos);

  // Binary data is never text, even when there is no body.
  const Fb2Book no_body = load_fb2(fiction_book(kUtf8, "<title-info><annotation><p>About it</p></annotation></title-info>",
                                                "", "<binary id=\"x\">QUJDREVGR0g=</binary>"));
  // With no body to read, the annotation serves as the text.
  EXPECT_EQ(no_body.text, "About it");
  // The binary has an id, but no coverpage points at it, so it does not become the cover.
  EXPECT_FALSE(no_body.cover);

  // A wrongly closed element is an error for the whole book, not a reason to return the part read
  // so far.
  EXPECT_THROW(load_fb2("<FictionBook><body><p>unclosed</body>"), Fb2Error);
  // An encoding ICU does not know falls back to UTF-8.
  EXPECT_EQ(load_fb2("<?xml version=\"1.0\" encoding=\"x-made-up\"?><FictionBook><body><p>ok</p></body></FictionBook>").text,
            "ok");
}

TEST(Fb2Book, NestingPastTheLimitIsRefused) {
  // Wraps one paragraph in the given number of sections. The root, the body and the paragraph add
  // three more levels, so 1000 sections make a depth of 1003, still below the limit of 1024.
  const auto nested = [](int levels) {
    std::string sections;
    for (int i = 0; i < levels; ++i) sections += "<section>";
    sections += "<p>deep</p>";
    for (int i = 0; i < levels; ++i) sections += "</section>";
    return fiction_book(kUtf8, "<title-info></title-info>", "<body>" + sections + "</body>");
  };
  // Deep enough to overflow the stack of a recursive walk.
  try {
    // A plain EXPECT_THROW could not look at the message, hence the try block; the failure after
    // this call is reached only when nothing was thrown.
    load_fb2(nested(300'000));
    ADD_FAILURE() << "a book nested 300 000 levels deep was read";
  } catch (const Fb2Error& error) {
    EXPECT_STREQ(error.what(), "the book is nested more than 1024 levels deep");
  }
  EXPECT_EQ(load_fb2(nested(1000)).text, "deep");
}

TEST(Fb2Book, ReadingStopsAtItsTimeLimit) {
  const std::string book = fiction_book(kUtf8, "<title-info></title-info>", "<body><section><p>text</p></section></body>");
  // The deadline is not passed to load_fb2. It takes effect by being alive, so it must be created
  // before the call and stay in scope during it. With a limit of zero it has already run out when
  // reading starts.
  const util::WorkDeadline deadline(std::chrono::milliseconds(0), "Opening the book");
  try {
    load_fb2(book);
    ADD_FAILURE() << "read past the time limit";
  } catch (const util::WorkTimeout& timeout) {
    // The message is built from the label and the limit given to the deadline.
    EXPECT_STREQ(timeout.what(), "Opening the book took longer than 0 ms and was stopped");
  }
}

TEST(XmlEncoding, DeclarationAndByteOrderMark) {
  // Single quotes are as valid as double quotes in an XML declaration.
  EXPECT_EQ(declared_encoding("<?xml version='1.0' encoding='koi8-r'?><a/>"), "koi8-r");
  // An encoding attribute on an ordinary element is not a declaration.
  EXPECT_FALSE(declared_encoding("<a encoding=\"x\"/>"));
  // The content is converted but the declaration is left as written, so the result is UTF-8 that
  // still names windows-1251. Code that parses it must not convert a second time on the strength
  // of that name.
  EXPECT_EQ(xml_to_utf8("<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\xC0</a>"),
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\xD0\x90</a>");
  // A byte order mark outranks the declaration: the content is taken as UTF-8 and passes
  // unchanged, and the mark itself is dropped.
  EXPECT_EQ(xml_to_utf8("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\xD0\x90</a>"),
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\xD0\x90</a>");
  // Undeclared: UTF-8 as it stands, else windows-1251 ("\xC2\xEE\xE9\xED\xE0" is "Война").
  EXPECT_EQ(xml_to_utf8("<?xml version=\"1.0\"?><a>\xD0\x90</a>"), "<?xml version=\"1.0\"?><a>\xD0\x90</a>");
  EXPECT_EQ(xml_to_utf8("<a>\xC2\xEE\xE9\xED\xE0</a>"), "<a>\xD0\x92\xD0\xBE\xD0\xB9\xD0\xBD\xD0\xB0</a>");
  // A Western European text is read as windows-1252 ("Café crème").
  EXPECT_EQ(xml_to_utf8("<section><p>Caf\xE9 cr\xE8me</p></section>"),
            "<section><p>Caf\xC3\xA9 cr\xC3\xA8me</p></section>");
}

TEST(Fb2Book, CommandAnswersLayoutAndCoverPicture) {
  const auto home = std::filesystem::temp_directory_path() / "pelio-fb2-test";
  shell::CoreContext context(shell::AppPaths{home, home, home / "books", home / "print"});
  shell::CommandRegistry registry;
  // The commands are registered with this context, so the blob must be added to the same one for
  // its id to be found.
  register_fb2_commands(registry, context);
  const std::string book = fiction_book(
      kUtf8, "<title-info><book-title>Short Tale</book-title><coverpage><image l:href=\"#c\"/></coverpage></title-info>",
      "<body><section><p>Once upon a time.</p></section></body>",
      "<binary id=\"c\">" + text::base64_encode(library::testing::solid_jpeg(30, 30, 1, 2, 3)) + "</binary>");
  const shell::Json result =
      registry.invoke("fb2_load", {{"blobId", context.blobs.add(shell::make_memory_blob(book))}});
  // One blank line follows the heading here because the section has no title of its own.
  EXPECT_EQ(result["text"], "Short Tale\n\nOnce upon a time.");
  EXPECT_EQ(result["bookTitle"], "Short Tale");
  EXPECT_EQ(result["title"], "Short Tale");
  EXPECT_EQ(result["pages"].size(), 1u);
  // The binary element gives no content type, yet the answer must still be labelled as JPEG.
  EXPECT_TRUE(result["cover"].get<std::string>().starts_with("data:image/jpeg;base64,"));
  // Nothing in the test creates the folder itself; remove_all accepts a path that does not exist.
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace pelio::fb2
