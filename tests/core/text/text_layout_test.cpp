// Decoding, chapter detection, pagination and the contents list of plain text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/chapter_detection.hpp"
#include "text/contents_list.hpp"
#include "text/plain_text_layout.hpp"
#include "text/text_decoding.hpp"
#include "text/text_pagination.hpp"
#include "util/utf.hpp"

namespace pelio::text {
namespace {

// The layout code counts positions in UTF-16 units while the tests are written in UTF-8, so these
// two helpers convert between them.
std::u16string u16(std::string_view utf8) { return util::utf8_to_utf16(utf8); }
std::string u8(std::u16string_view utf16) { return util::utf16_to_utf8(utf16); }

// Numbered words make a position recognisable: finding w2998 tells exactly how many words came
// before. The separator stands between words and not after the last one.
std::string words(size_t count, std::string_view separator = " ") {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i) out += separator;
    out += "w" + std::to_string(i);
  }
  return out;
}

// Counts the steps from white space into a word, independently of the code under test. A carriage
// return does not count as white space here, so it suits the texts without one that the tests pass
// in.
size_t count_words(std::u16string_view text) {
  size_t n = 0;
  bool in_word = false;
  for (char16_t c : text) {
    const bool space = c == u' ' || c == u'\n' || c == u'\t';
    if (!space && !in_word) ++n;
    in_word = !space;
  }
  return n;
}

std::vector<int> pages_of(const std::vector<ContentsEntry>& entries) {
  std::vector<int> pages;
  for (const auto& e : entries) pages.push_back(e.page);
  return pages;
}

TEST(TextDecoding, HonoursByteOrderMarksAndReplacesInvalidBytes) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // The UTF-16 cases give their length because they contain zero bytes, at which a plain literal
  // would end. FF FE means low byte first and FE FF high byte first. An unpaired surrogate, a
  // leftover odd byte and a cut-off UTF-8 sequence give one replacement character each, and the
  // text around them survives.
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"\xEF\xBB\xBFwith bom", "with bom"},
      {std::string("\xFF\xFEh\0i\0", 6), "hi"},
      {std::string("\xFE\xFF\0h\0i", 6), "hi"},
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},  // a surrogate pair
      {std::string("\xFF\xFE\x3D\xD8x\0", 6), "\xEF\xBF\xBDx"},           // unpaired surrogate
      {std::string("\xFF\xFEh\0i", 5), "h\xEF\xBF\xBD"},                  // odd byte count
      {"a\xFF" "b\xC3", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_text_bytes(c.bytes), c.text) << c.bytes;
}

TEST(TextDecoding, BlankMeansOnlyWhiteSpace) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \r\n\t  \n"));
  EXPECT_TRUE(is_blank("\xC2\xA0\xE3\x80\x80\xEF\xBB\xBF"));  // no-break space, ideographic space, BOM
  EXPECT_FALSE(is_blank("  \n x"));
  EXPECT_FALSE(is_blank("\xEF\xBF\xBD"));  // a replaced byte is something to show
}

// The titles are listed in the order found; an empty list means that no line may be taken for a
// heading.
struct HeadingCase {
  const char* text;
  std::vector<std::string> titles;
};

TEST(ChapterDetection, RecognisesHeadingLinesThatStandAlone) {
  const std::vector<HeadingCase> cases = {
      {"Chapter 1\ntext", {"Chapter 1"}},                 // keywords in any case
      {"CHAPTER IV.\ntext", {"CHAPTER IV."}},
      {"CHAPTER ONE\ntext", {"CHAPTER ONE"}},
      {"part two\ntext", {"part two"}},
      {"PART II\ntext", {"PART II"}},
      {"chapter 7: The Storm\ntext", {"chapter 7: The Storm"}},
      {"1. Introduction\ntext", {"1. Introduction"}},
      {"1. Abc\ntext", {}},                                // fewer than 3 characters after the capital
      {"Section 12 The End\nx", {"Section 12 The End"}},
      {"section twelve\nx", {}},                           // section needs digits
      {"chapterX one\nx", {}},                             // a blank must follow the keyword
      {"  chapter one\nx", {}},                            // only at the start of a line
      {"we read chapter one\nx", {}},
      {"ABCD\nx", {}},                                     // capital plus 4 more needed
      {"ABCDE\nx", {"ABCDE"}},
      {"ADVENTURE II. THE RED-HEADED LEAGUE\n\nx", {"ADVENTURE II. THE RED-HEADED LEAGUE"}},
      {"MR. O'BRIEN, 1858: A TALE\nx", {"MR. O'BRIEN, 1858: A TALE"}},
      {"ABCDE!\nx", {}},                                   // other punctuation is not a heading
      {"chapter\n\none two\nx", {}},                       // a heading is one line
      // Lines inside a paragraph never start a chapter.
      {"He turned, and\npart of his face was hidden.\n", {}},
      {"She sang in\n1858. Contralto parts were rare then.\n", {}},
      {"THE END\nOF ALL\n", {"THE END"}},
      // A blank line before may hold blanks, and lines may end in CR LF.
      {"x\r\n \t\r\nPART ONE\r\nmore\r\n\r\nPART TWO\r\n", {"PART ONE", "PART TWO"}},
      // The match must reach the line end.
      {"1. A" "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n", {}},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQ\n", {}},  // capital plus 42
  };
  for (const HeadingCase& c : cases) {
    const std::u16string text = u16(c.text);
    std::vector<std::string> titles;
    // A match is a range in UTF-16 units, so it is cut from the wide text before being converted
    // back.
    for (const TextSpan& m : find_heading_matches(text)) titles.push_back(u8(text.substr(m.start, m.end - m.start)));
    std::vector<std::string> trimmed;
    // A match may take in blanks at the end of its line, which the expected titles leave out. If
    // nothing else were left, the search result plus one would wrap to zero and give an empty
    // string.
    for (const auto& t : titles) trimmed.push_back(t.substr(0, t.find_last_not_of(" \r\n") + 1));
    EXPECT_EQ(trimmed, c.titles) << c.text;
  }
}

TEST(ChapterDetection, GutenbergStyleTextListsItsRealHeadingsAtTheirOwnPages) {
  // Front matter, a contents list, then chapters whose bodies run over
  // several 600-word pages and hold lines that look like headings.
  std::string text = "The Adventures of Test\n\nby Nobody\n\nCONTENTS\n\nI. A Scandal\nII. The League\n\n";
  const std::vector<std::string> headings = {"ADVENTURE I. A SCANDAL IN BOHEMIA", "ADVENTURE II. THE RED-HEADED LEAGUE",
                                             "Chapter 3", "CHAPTER IV."};
  std::vector<size_t> starts;
  for (size_t i = 0; i < headings.size(); ++i) {
    // Taken before the heading is added, so it is the heading's own start, in the units in which
    // pages are measured.
    starts.push_back(util::utf8_to_utf16(text).size());
    text += headings[i] + "\n\n";
    // The bodies have 700, 1100, 1500 and 1900 words, so each spreads over more than one page. The
    // next lines add text that has a heading's shape but continues a paragraph.
    text += words(700 + 400 * i) + " and\npart of his face was hidden.\n";
    text += "She sang in\n1858. Contralto parts were rare then.\n\n";
  }
  const std::u16string u = u16(text);
  const PlainTextLayout layout = layout_plain_text(u);
  std::vector<std::string> titles;
  for (const Chapter& c : layout.chapters) titles.push_back(c.title);
  // The entries of the contents list and the two lines inside paragraphs are missing here, while
  // the word CONTENTS is a heading of its own.
  EXPECT_EQ(titles, (std::vector<std::string>{"CONTENTS", headings[0], headings[1], headings[2], headings[3]}));

  const auto entries = contents_entries_at(layout.chapters, layout.pages);
  ASSERT_EQ(entries.size(), layout.chapters.size());
  for (size_t i = 1; i < entries.size(); ++i) {
    // Page numbers start at 1, hence the subtraction. Entry 0 is CONTENTS, for which no start was
    // recorded, so entry i belongs to start i - 1.
    const TextSpan page = layout.pages[entries[i].page - 1];
    EXPECT_LE(page.start, starts[i - 1]) << titles[i];
    // The end of a page is exclusive: a heading that starts exactly there belongs to the next
    // page.
    EXPECT_LT(starts[i - 1], page.end) << titles[i];
  }
  EXPECT_EQ(entries[0].page, 2);  // the title lines before it are a page of their own
  // The pages must follow the real length of the chapters between the two entries, not merely
  // their number.
  EXPECT_GT(entries.back().page, entries[1].page + 2);
}

// A Project Gutenberg book as it comes: header, licence note, the book's own
// contents list, chapter headings under the title line, the licence after.
TEST(ChapterDetection, GutenbergBookOpensEachChapterAtItsHeadingOnAPageOfItsOwn) {
  const std::string book =
      "The Project Gutenberg eBook of Dracula\r\n\r\nThis ebook is for the use of anyone anywhere at no cost.\r\n\r\n"
      "Title: Dracula\r\n\r\nAuthor: Bram Stoker\r\n\r\n"
      "*** START OF THE PROJECT GUTENBERG EBOOK DRACULA ***\r\n\r\n"
      "                                DRACULA\r\n\r\n"
      "CONTENTS\r\n\r\n\r\nCHAPTER I\r\n                    Page\r\n\r\nJonathan Harker's Journal      1\r\n\r\n"
      "CHAPTER II\r\n\r\nJonathan Harker's Journal     14\r\n\r\n\r\n\r\n"
      "DRACULA\r\n\r\n\r\n\r\nCHAPTER I\r\n\r\nJONATHAN HARKER'S JOURNAL\r\n\r\n" + words(700) +
      "\r\n\r\nCHAPTER II\r\n\r\nJONATHAN HARKER'S JOURNAL--_continued_\r\n\r\n" + words(300) +
      "\r\n\r\n*** END OF THE PROJECT GUTENBERG EBOOK DRACULA ***\r\n\r\n"
      "Section 1. General Terms of Use\r\n\r\n" + words(100) + "\r\n\r\nSection 2. Information\r\n\r\n" + words(50);
  const std::u16string text = u16(book);
  const PlainTextLayout layout = layout_plain_text(text);
  // Comes from the Title: line of the header, not from the first line, which names the eBook
  // project as well.
  EXPECT_EQ(layout.title, "Dracula");

  std::vector<std::string> titles;
  for (const Chapter& c : layout.chapters) titles.push_back(c.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"CONTENTS", "CHAPTER I", "CHAPTER II"}));
  ASSERT_EQ(layout.chapters.size(), 3u);
  // Chapter I starts at the title line standing right above its heading;
  // the last chapter ends where the licence begins.
  EXPECT_EQ(layout.chapters[1].pos, text.find(u"DRACULA\r\n\r\n\r\n\r\nCHAPTER I"));
  EXPECT_EQ(layout.chapters[2].end, text.find(u"*** END OF"));

  // Front matter, contents, chapter I (700 words: two pages), chapter II, licence.
  ASSERT_EQ(layout.pages.size(), 6u);
  const auto entries = contents_entries_at(layout.chapters, layout.pages);
  EXPECT_EQ(pages_of(entries), (std::vector<int>{2, 3, 5}));
  for (size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(layout.pages[entries[i].page - 1].start, layout.chapters[i].pos) << titles[i];
  // The licence gets a page of its own although no chapter starts there.
  EXPECT_EQ(layout.pages[5].start, text.find(u"*** END OF"));
  // Together with the next check this shows that the pages join without a gap and reach the end of
  // the text, so no character is lost.
  for (size_t i = 1; i < layout.pages.size(); ++i) EXPECT_EQ(layout.pages[i].start, layout.pages[i - 1].end);
  EXPECT_EQ(layout.pages.back().end, text.size());
}

TEST(ChapterDetection, HeadingsNamedAgainStayWhenTheirChaptersHaveText) {
  // Two parts that both have a chapter I: each is a chapter, not a contents entry.
  const std::string text = "PART ONE\n\nCHAPTER I\n\n" + words(100) + "\n\nCHAPTER II\n\n" + words(100) +
                           "\n\nPART TWO\n\nCHAPTER I\n\n" + words(100) + "\n\nCHAPTER II\n\n" + words(100) + "\n";
  std::vector<std::string> titles;
  for (const Chapter& c : detect_chapters(u16(text))) titles.push_back(c.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"PART ONE", "CHAPTER II", "PART TWO", "CHAPTER II"}));
}

TEST(PlainTextTitle, TitleHeaderLineWins) {
  struct Case {
    std::string text;
    std::optional<std::string> title;
  };
  // A title wrapped onto an indented line is joined with a single blank. A Title: line counts at
  // the start of its line and before the START marker; otherwise the first line is used, as the
  // cases with Intro show.
  const std::vector<Case> cases = {
      {"The Project Gutenberg eBook of Dracula\n\nTitle: Dracula\n\nAuthor: Bram Stoker\n", "Dracula"},
      {"Header\r\n\r\nTitle: Alice's Adventures\r\n       in Wonderland\r\n\r\nAuthor: L\r\n",
       "Alice's Adventures in Wonderland"},
      {"The Long Road\n\nAuthor: Someone\n", "The Long Road"},             // no header line: the first line
      {"Title:   \nA Book\n", "Title:"},                                    // an empty title is no title
      {"Intro\n*** START OF THE PROJECT GUTENBERG EBOOK X ***\nTitle: In the book\n", "Intro"},
      {"Intro\n  Title: indented\n", "Intro"},
  };
  for (const Case& c : cases) EXPECT_EQ(layout_plain_text(u16(c.text)).title, c.title) << c.text;
}

TEST(ChapterDetection, NumberedHeadingHoldsAtMostSixtyCharactersAfterItsCapital) {
  const std::u16string fits = u16("1. A" + std::string(60, 'b') + "\n");
  const auto matches = find_heading_matches(fits);
  ASSERT_EQ(matches.size(), 1u);
  // Four characters for "1. A" and sixty more: the match ends before the line break. One more
  // letter on the next line and there is no match at all.
  EXPECT_EQ(matches[0].end - matches[0].start, 4u + 60u);
  EXPECT_TRUE(find_heading_matches(u16("1. A" + std::string(61, 'b') + "\n")).empty());  // a sentence, not a heading
}

TEST(ChapterDetection, ChaptersRunFromHeadingToHeadingWithUtf16Positions) {
  const std::u16string text = u16("\xF0\x9F\x98\x80 front matter\n\nchapter one\nfirst\n\nchapter two  \nsecond\n");
  const auto chapters = detect_chapters(text);
  ASSERT_EQ(chapters.size(), 2u);
  EXPECT_EQ(chapters[0].title, "chapter one");
  // Two units for the emoji, 13 for the rest of the line and two line breaks make 17.
  EXPECT_EQ(chapters[0].pos, 17u);  // the emoji counts two code units
  // A chapter runs up to the next heading, so the blank line before that heading still belongs to
  // it.
  EXPECT_EQ(u8(text.substr(chapters[0].pos, chapters[0].end - chapters[0].pos)), "chapter one\nfirst\n\n");
  EXPECT_EQ(chapters[1].title, "chapter two");
  EXPECT_EQ(chapters[1].end, text.size());
  // A chapter found by its heading is given by its positions alone. The sections of the fallback
  // are the ones that carry text.
  EXPECT_FALSE(chapters[0].text.has_value());
}

TEST(ChapterDetection, TitlesAreCutToSixtyCharacters) {
  // The second heading is needed: with one heading the text would be split into numbered sections,
  // whose titles are short.
  const std::u16string text = u16("chapter " + std::string(80, 'x') + "\nbody\n\nchapter two\n");
  EXPECT_EQ(detect_chapters(text)[0].title.size(), 60u);
}

TEST(ChapterDetection, OneHeadingFallsBackToSectionsOfThreeThousandWords) {
  // The heading's two words and 6998 more make 7000, hence sections of 3000, 3000 and 1000 words.
  const std::string body = "chapter one\n" + words(6998, "  \n");
  const std::u16string text = u16("\n  " + body);
  const auto sections = detect_chapters(text);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].title, "Section 1");
  EXPECT_EQ(sections[2].title, "Section 3");
  EXPECT_EQ(sections[0].pos, 3u);  // where its first word begins
  // The text of a section has single blanks between its words, although the source separates them
  // with blanks and line breaks. Its positions still refer to the source.
  EXPECT_EQ(sections[0].text->substr(0, 17), "chapter one w0 w1");
  EXPECT_EQ(count_words(u16(*sections[1].text)), 3000u);
  EXPECT_EQ(count_words(u16(*sections[2].text)), 1000u);
  // The second section starts after 3000 words; two of them are the heading, so 2998 numbered
  // words, w0 to w2997, come before it.
  EXPECT_EQ(u8(text.substr(sections[1].pos, 5)), "w2998");
  EXPECT_EQ(sections[2].end, text.size());
  // White space alone gives no section, not an empty one.
  EXPECT_TRUE(detect_chapters(u16(" \n ")).empty());
}

TEST(Pagination, SixHundredWordPagesKeepEveryWhiteSpaceCharacter) {
  const std::u16string text = u16(words(1250, " \n"));
  const auto pages = paginate_words(text);
  ASSERT_EQ(pages.size(), 3u);
  std::vector<size_t> counts;
  std::u16string joined;
  for (const auto& p : pages) {
    const auto page = text.substr(p.start, p.end - p.start);
    counts.push_back(count_words(page));
    joined += page;
  }
  EXPECT_EQ(counts, (std::vector<size_t>{600, 600, 50}));
  EXPECT_EQ(joined, text);
  // A page ends right after its last word, so the separator opens the next page. That is how the
  // pages keep every character when joined.
  EXPECT_EQ(text.substr(pages[1].start, 3), u" \nw");  // the white space after word 600
}

TEST(Pagination, TrailingWhiteSpaceMakesNoExtraPage) {
  const std::u16string text = u16(words(600) + "\n\n\n");
  const auto pages = paginate_words(text);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].start, 0u);
  // Text without a word still gives one page over its whole length, even when that length is zero,
  // so a reader has a page to show.
  EXPECT_EQ(paginate_words(u16("  \n ")), (std::vector<TextSpan>{{0, 4}}));
  EXPECT_EQ(paginate_words(u16("")), (std::vector<TextSpan>{{0, 0}}));
}

TEST(Pagination, WordPagesGroupEightBlocks) {
  std::vector<TextSpan> blocks;
  // Blocks are 9 long with a gap of 1 between them, so the expected ends reveal where a page
  // stops: at the end of its eighth block, 79, and not at the next start, 80.
  for (size_t i = 0; i < 17; ++i) blocks.push_back({i * 10, i * 10 + 9});
  const auto pages = paginate_blocks(blocks, 170);
  // 17 blocks make pages of 8, 8 and 1. The last page ends with its block at 169 although the text
  // is 170 long; without blocks, the total length sets the one page.
  EXPECT_EQ(pages, (std::vector<TextSpan>{{0, 79}, {80, 159}, {160, 169}}));
  EXPECT_EQ(paginate_blocks({}, 42), (std::vector<TextSpan>{{0, 42}}));
}

TEST(ContentsList, ChaptersSitAtPagesProportionalToTheirRank) {
  const auto entries = contents_entries({"a", "b", "c", "d"}, 40);
  // The page is one plus rank times pages divided by chapters: with 40 pages and 4 chapters the
  // step is 10.
  EXPECT_EQ(pages_of(entries), (std::vector<int>{1, 11, 21, 31}));
  EXPECT_EQ(entries[3].label, "d");
  EXPECT_EQ(pages_of(contents_entries({"a", "b"}, 3)), (std::vector<int>{1, 3}));  // 1.5 rounds up
}

TEST(ContentsList, WithoutChaptersListsAboutADozenPages) {
  const auto entries = contents_entries({"Section 1"}, 30);
  // A single chapter is treated like none. 30 pages are listed every second one, which gives 15
  // entries; 5 pages are few enough to list all.
  EXPECT_EQ(pages_of(entries), (std::vector<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29}));
  EXPECT_EQ(entries[1].label, "Page 3");
  EXPECT_EQ(pages_of(contents_entries({}, 5)), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(PlainTextTitle, FirstNonEmptyLineWhenItLooksLikeATitle) {
  struct Case {
    std::string text;
    std::optional<std::string> title;
  };
  // A title has 3 to 99 characters, with the blanks around it cut, and does not end in a full
  // stop. When the first line with text fails these rules there is no title; the line after it is
  // not tried.
  const std::vector<Case> cases = {
      {"\n  \n  The Long Road  \nbody", "The Long Road"},
      {"A Tale.\nbody", std::nullopt},
      {std::string(100, 'x') + "\nbody", std::nullopt},
      {std::string(99, 'x') + "\nbody", std::string(99, 'x')},
      {"ab\nbody", std::nullopt},
      {"abc", "abc"},
      {"  \n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(title_from_first_line(u16(c.text)), c.title) << c.text;
}

}  // namespace
}  // namespace pelio::text
