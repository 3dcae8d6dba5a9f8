/*
 * Checks how the plain text of a book is put together from its spine: which items count, how
 * chapters are named and where they start. The tests describe a book as a FixtureBook, and
 * extract() builds the archive, opens it and runs extract_book_text() on it. Many expectations
 * rest on two thresholds, more than 80 characters for an item to add text and more than 100 for it
 * to become a chapter, so the lengths of the sample texts matter. The last test covers
 * document_kind(), which tells documents from other items by media type and extension.
 */
#include "epub/epub_text.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "epub/media_types.hpp"
#include "epub_fixture.hpp"
#include "util/utf.hpp"

namespace pelio::epub {
namespace {

using ::testing::ElementsAre;
using testing::FixtureBook;
using testing::FixtureNavigation;
using testing::FixtureSection;
using testing::make_epub;
using testing::xhtml_page;

// Text of exactly `length` characters, spread over markup and white space
// that collapse away.
std::string text_of_length(size_t length, char letter = 'a') {
  // Each tenth character is a single space, so the text looks like words and collapsing white
  // space leaves its length alone. The length must be at least 1, since back() below needs a
  // character.
  std::string text;
  while (text.size() < length) text += text.size() % 10 == 9 ? ' ' : letter;
  // A length that is a multiple of ten would end in a space, which trimming would remove: 80 would
  // be measured as 79 and the threshold tests would be off by one.
  if (text.back() == ' ') text.back() = letter;
  return text;
}

std::string spread_paragraph(const std::string& text) {
  const size_t half = text.size() / 2;
  // The line break, the indent, the trailing spaces and the empty element must all vanish in
  // extraction and leave exactly the given text. If they were counted, an item of 80 characters
  // would pass the limit.
  return "<p>\n   " + text.substr(0, half) + "<em></em>" + text.substr(half) + "  \n</p>";
}

// Takes limits so that a test can make an entry unreadable without building a huge archive. The
// result is returned by value and is used after the book is gone.
BookText extract(const FixtureBook& fixture, archive::ArchiveLimits limits = {}) {
  const EpubBook book(shell::make_memory_blob(make_epub(fixture)), limits);
  return extract_book_text(book);
}

std::vector<std::string> titles(const BookText& text) {
  std::vector<std::string> out;
  for (const auto& chapter : text.chapters) out.push_back(chapter.title);
  return out;
}

TEST(EpubText, ItemsCountFromEightyAndChaptersFromOneHundredCharacters) {
  // Each limit is tested on both sides. At 81 and 100 the text joins full_text without a chapter
  // of its own, so the two flags differ there.
  const struct {
    size_t length;
    bool adds_text;
    bool is_chapter;
  } cases[] = {{80, false, false}, {81, true, false}, {100, true, false}, {101, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string body = text_of_length(c.length, 'x');
    FixtureBook fixture;
    // The tested body is made of x and the second section of b, so a match in full_text can only
    // come from the first. The second section is always long enough to be a chapter and shows that
    // the item before it does not disturb it.
    fixture.sections = {{"a.xhtml", "a", xhtml_page(spread_paragraph(body))},
                        {"b.xhtml", "b", xhtml_page("<p>" + text_of_length(150, 'b') + "</p>")}};
    const BookText text = extract(fixture);
    EXPECT_EQ(text.full_text.find(body) != std::string::npos, c.adds_text);
    EXPECT_EQ(text.chapters.size(), c.is_chapter ? 2u : 1u);
    EXPECT_EQ(text.chapters.back().text, text_of_length(150, 'b'));
  }
}

TEST(EpubText, TitlePageAddsNothingAndOffsetsCountUtf16) {
  // "é" is one UTF-16 unit in two bytes, "𝄞" two units in four bytes.
  const std::string first = "Caf\xC3\xA9 \xF0\x9D\x84\x9E " + text_of_length(120, 'c');
  const std::string second = text_of_length(130, 'd');
  FixtureBook fixture;
  // The words of the title page stay well below 80 characters, so the first chapter begins at 0
  // with no separator before it.
  fixture.sections = {{"title.xhtml", "title", xhtml_page("<h1>The Voyage</h1><p>by Ann Author</p>")},
                      {"c1.xhtml", "c1", xhtml_page("<p>" + first + "</p>")},
                      {"c2.xhtml", "c2", xhtml_page("<p>" + second + "</p>")}};
  const BookText text = extract(fixture);

  EXPECT_EQ(text.full_text, first + "\n\n" + second);
  ASSERT_EQ(text.chapters.size(), 2u);
  EXPECT_EQ(text.chapters[0].pos, 0u);
  EXPECT_EQ(text.chapters[0].href, "OEBPS/c1.xhtml");
  // The first text has 8 units before its 120 further characters, 128 in all, so with the two line
  // breaks the second chapter starts at 130.
  EXPECT_EQ(text.chapters[1].pos, util::utf16_length(first) + 2);
  // In UTF-8 the same text takes 131 bytes: one more than its units for the accented letter and
  // two more for the clef. Offsets counted in bytes would fail here.
  EXPECT_EQ(util::utf16_length(first), first.size() - 1 - 2);
  const std::u16string full = util::utf8_to_utf16(text.full_text);
  // Cutting the UTF-16 text at the reported offset must give the second chapter exactly, which
  // proves the offset usable and not just equal to a formula.
  EXPECT_EQ(util::utf16_to_utf8(full.substr(text.chapters[1].pos)), second);
}

TEST(EpubText, ChapterTitlesPreferNavigationLabelsThenNames) {
  // The same contents list is written once as a navigation document and once as an NCX, and both
  // must lead to the same titles.
  for (const auto navigation : {FixtureNavigation::Nav, FixtureNavigation::Ncx}) {
    FixtureBook fixture;
    fixture.navigation = navigation;
    const std::string body = "<p>" + text_of_length(200) + "</p>";
    fixture.sections = {
        {"text/chapter-01.xhtml", "chapter-01", xhtml_page(body)},  // labelled by the contents list
        {"text/the_harbour.xhtml", "id7", xhtml_page(body)},       // id reference, cleaned
        {"text/12.xhtml", "12", xhtml_page(body)},                 // nothing readable: "Section N"
        {"text/labelled-twice.xhtml", "x", xhtml_page(body)},      // the later label wins
    };
    // The labels are matched to files without regard to the fragment, and the white space around
    // "The Storm" is trimmed. The nested entry comes later in reading order than its parent, so
    // its label replaces "First Label".
    fixture.toc = {{"text/chapter-01.xhtml#start", "  The Storm "},
                   {"text/labelled-twice.xhtml", "First Label", {{"text/labelled-twice.xhtml#b", "Second Label"}}}};
    EXPECT_THAT(titles(extract(fixture)), ElementsAre("The Storm", "Id7", "Section 3", "Second Label"));
  }
}

TEST(EpubText, UnreadableItemsAreSkipped) {
  archive::ArchiveLimits limits;
  // The first section holds 60,000 characters and so exceeds this limit, while the second stays
  // far below it.
  limits.max_entry_size = 50'000;
  FixtureBook fixture;
  fixture.navigation = FixtureNavigation::None;
  fixture.sections = {{"big.xhtml", "big", xhtml_page("<p>" + text_of_length(60'000, 'z') + "</p>")},
                      {"ok.xhtml", "ok", xhtml_page("<p>" + text_of_length(200, 'o') + "</p>")},
                      {"image.jpg", "img", "\xFF\xD8\xFF not markup", "image/jpeg"}};
  // Listed in the manifest and the spine but never stored, so the item points to an archive entry
  // that does not exist.
  fixture.manifest_extras = {{"ghost", "missing.xhtml"}};
  fixture.extra_spine_ids = {"ghost"};
  const BookText text = extract(fixture, limits);
  // One oversized item, one image and one missing file are passed over without an exception, and
  // the good section between them still gives its chapter.
  ASSERT_EQ(text.chapters.size(), 1u);
  EXPECT_EQ(text.chapters[0].href, "OEBPS/ok.xhtml");
  EXPECT_EQ(text.full_text, text_of_length(200, 'o'));
}

TEST(EpubText, FallsBackToLiteralNamesWhenNoItemGaveText) {
  // The package writes "%41" meaning the letter A, but the archive holds a
  // file literally named "%41.xhtml": only the second pass finds it.
  FixtureBook fixture;
  fixture.navigation = FixtureNavigation::None;
  fixture.sections = {{"%41.xhtml", "sec", xhtml_page("<p>" + text_of_length(150) + "</p>")}};
  const BookText text = extract(fixture);
  ASSERT_EQ(text.chapters.size(), 1u);
  // With no navigation the title comes from the id "sec", cleaned and capitalised. The href is
  // empty for a chapter found by its literal name.
  EXPECT_EQ(text.chapters[0].title, "Sec");
  EXPECT_EQ(text.chapters[0].href, "");
  EXPECT_EQ(text.full_text, text_of_length(150));
}


// Bytes of an image or data file that would pass for prose if decoded as text.
std::string binary_with_words(std::string_view signature, const std::string& words) {
  // The length 4 is needed because the literal begins with a zero byte, at which a plain C string
  // would end. The trailing bytes are UTF-8 lead bytes with nothing after them, so the data is not
  // valid text.
  return std::string(signature) + std::string("\0\x01\xFE\xFF", 4) + "<p>" + words + "</p>" + std::string(200, '\xC3');
}

TEST(EpubText, OnlyDocumentsAreTextAndForeignItemsTakeTheirFallback) {
  const std::string chapter = text_of_length(150, 'c');
  const std::string described = "The harbour at dawn, as the picture shows it. " + text_of_length(120, 'h');
  // 82 characters, just over the 80 an item needs to add text, so if one of the data files were
  // decoded the words would show up in full_text.
  const std::string junk = "junk words hidden in binary data that must never be read as a chapter of this book";
  FixtureBook fixture;
  fixture.sections = {{"c1.xhtml", "c1", xhtml_page("<p>" + chapter + "</p>")},
                      {"images/harbour.png", "harbour", binary_with_words("\x89PNG\r\n\x1A\n", junk), "image/png"},
                      {"data/notes.json", "notes", "{\"text\": \"" + junk + "\"}", "application/json"},
                      {"audio/bell.mp3", "bell", binary_with_words("ID3", junk), "audio/mpeg"},
                      // A second picture with the same fallback: its text is not given twice.
                      {"images/harbour-2.png", "harbour-2", binary_with_words("\x89PNG\r\n\x1A\n", junk), "image/png"}};
  // Set afterwards because the shorter initialisers above stop at the media type. Items 1 and 4
  // are the two pictures.
  fixture.sections[1].fallback = "harbour-text";
  fixture.sections[4].fallback = "harbour-text";
  fixture.manifest_extras = {{"harbour-text", "harbour.xhtml"}};
  // The fallback document is in the manifest but not in the spine, so its text can be reached only
  // through the pictures.
  fixture.extra_entries = {{"OEBPS/harbour.xhtml", xhtml_page("<p>" + described + "</p>")}};
  fixture.toc = {{"harbour.xhtml", "The Harbour"}};
  const BookText text = extract(fixture);

  EXPECT_EQ(text.full_text, chapter + "\n\n" + described);
  ASSERT_EQ(text.chapters.size(), 2u);
  // The contents list labels the fallback document, not the picture, and the chapter still takes
  // that label.
  EXPECT_EQ(text.chapters[1].title, "The Harbour");
  EXPECT_EQ(text.chapters[1].href, "OEBPS/images/harbour.png");  // where the reader shows it
}

TEST(EpubText, BookOfImagesHasNoTextEvenInTheSecondPass) {
  const std::string junk = "junk words hidden in binary data that must never be read as a chapter of this book";
  FixtureBook fixture;
  fixture.navigation = FixtureNavigation::None;
  fixture.sections = {{"p1.png", "p1", binary_with_words("\x89PNG\r\n\x1A\n", junk), "image/png"},
                      {"p2.jpg", "p2", binary_with_words("\xFF\xD8\xFF", junk), "image/jpeg"},
                      // Fallbacks that lead back round to where they began.
                      {"p3.json", "p3", "{\"a\": \"" + junk + "\"}", "application/json"},
                      {"p4.webp", "p4", binary_with_words("RIFF", junk), "image/webp"}};
  // The two items name each other, so following fallbacks has to stop at an item already visited
  // or extraction would never end.
  fixture.sections[2].fallback = "p4";
  fixture.sections[3].fallback = "p3";
  const BookText text = extract(fixture);
  // No item gives text in the first pass, so the search by literal names runs as well; it must
  // turn away the same media types.
  EXPECT_EQ(text.full_text, "");
  EXPECT_TRUE(text.chapters.empty());
}

TEST(EpubText, SvgItemsGiveTheWordsOfTheirTextElements) {
  // 60 characters alone would be too few to count. With the 37 that follow from the second text
  // element the item reaches 97, enough to add text but not to make a chapter, so only full_text
  // is checked.
  const std::string words = text_of_length(60, 's');
  const std::string svg =
      "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 600 800\">"
      "<title>not shown title</title><desc>not shown description</desc><style>text { fill: red }</style>"
      "<text x=\"10\" y=\"20\">" + words + "</text>"
      "<g><text x=\"10\" y=\"40\"><tspan>Second</tspan><tspan> line</tspan> of the page "
      "<textPath href=\"#p\">along a path</textPath></text></g></svg>";
  const struct {
    std::string media_type;
    std::string file;
  } cases[] = {{"image/svg+xml", "page.svg"}, {"application/octet-stream", "page.svg"}};
  // The generic type in the second case says nothing about the content, so the .svg extension has
  // to decide.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.media_type);
    FixtureBook fixture;
    fixture.navigation = FixtureNavigation::None;
    fixture.sections = {{c.file, "page", svg, c.media_type}};
    EXPECT_EQ(extract(fixture).full_text, words + " Second line of the page along a path");
  }
}

TEST(EpubText, DocumentKindByMediaTypeThenExtension) {
  // A specific media type wins over the extension, which is why image/png with a name in .xhtml is
  // no document. Only an empty or generic type, such as application/xml or
  // application/octet-stream, lets the extension decide. Letter case and parameters like charset
  // are ignored.
  const struct {
    std::string_view media_type;
    std::string_view path;
    std::optional<DocumentKind> kind;
  } cases[] = {
      {"application/xhtml+xml", "a.png", DocumentKind::Xhtml},
      {"Application/XHTML+XML; charset=utf-8", "a", DocumentKind::Xhtml},
      {"text/html", "a.xhtml", DocumentKind::Html},
      {"image/svg+xml", "a", DocumentKind::Svg},
      {"application/x-dtbook+xml", "a.xml", DocumentKind::Xhtml},
      {"", "a.xhtml", DocumentKind::Xhtml},
      {"application/xml", "a.htm", DocumentKind::Html},
      {"application/octet-stream", "a.png", std::nullopt},
      {"image/png", "a.xhtml", std::nullopt},
      {"application/json", "a.json", std::nullopt},
      {"video/mp4", "a.html", std::nullopt},
      {"application/smil+xml", "a.smil", std::nullopt},
      {"application/x-dtbncx+xml", "toc.ncx", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.media_type) + " " + std::string(c.path));
    EXPECT_EQ(document_kind(c.media_type, c.path), c.kind);
  }
}

}  // namespace
}  // namespace pelio::epub
