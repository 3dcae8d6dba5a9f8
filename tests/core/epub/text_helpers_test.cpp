/*
 * Tests the small text functions the EPUB code builds on: cleaning names into titles, collapsing
 * white space, resolving hrefs and taking the body text out of markup. They are called directly
 * with short inputs, without an archive. The markup tests also feed in broken and extremely nested
 * documents, for which body_text() must still return the readable words.
 */
#include <gtest/gtest.h>

#include "epub/chapter_title.hpp"
#include "epub/content_text.hpp"
#include "epub/epub_href.hpp"
#include "epub/text_whitespace.hpp"

namespace pelio::epub {
namespace {

TEST(ChapterTitle, CleansFileNamesAndIds) {
  // A trailing number goes only when a separator stands before it, so "chapter-12" loses it and
  // "ch12" does not. In "book 3 chapter 4" just the last number is dropped. A name of digits alone
  // becomes empty, which tells the caller to find another title. The .xml ending is not among
  // those removed.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"chapter-12.xhtml", "Chapter"},
      {"the_storm--at_sea.HTML", "The Storm At Sea"},
      {"theStormAtSea.htm", "The Storm At Sea"},
      {"ABCDef", "ABC Def"},
      {"ch12", "Ch12"},
      {"12", ""},
      {"book 3 chapter 4.xhtm", "Book 3 Chapter"},
      {"item.xml", "Item.Xml"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(clean_chapter_title(input), expected) << input;
}

TEST(Whitespace, CollapsesWhatTheBrowserCallsWhiteSpace) {
  EXPECT_EQ(collapse_whitespace("  a \t\n b\r\n\fc  "), "a b c");
  // No-break space, em space and ideographic space collapse into one, and the byte order mark at
  // the end is trimmed. The literal is split before b because b is a hex digit and would be read
  // as part of the escape.
  EXPECT_EQ(collapse_whitespace("a\xC2\xA0\xE2\x80\x83\xE3\x80\x80" "b\xEF\xBB\xBF"), "a b");
  // The em dash shares its first two bytes with the em space above, so white space must be
  // recognised by whole characters and not by lead bytes.
  EXPECT_EQ(collapse_whitespace("caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve"), "caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve");
  EXPECT_EQ(trim_whitespace("\xC2\xA0 x y \n"), "x y");
  EXPECT_EQ(trim_whitespace(" \t "), "");
}

TEST(Href, ResolvesAgainstTheReferringDocument) {
  // The path is taken from the folder OEBPS/text, one step up, then decoded; the fragment is split
  // off and returned without its hash sign.
  const auto resolved = resolve_href("OEBPS/text/ch1.xhtml", "../images/My%20Picture.png#top");
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->path, "OEBPS/images/My Picture.png");
  EXPECT_EQ(resolved->fragment, "top");
  EXPECT_EQ(resolve_href("OEBPS/text/ch1.xhtml", "#note")->path, "OEBPS/text/ch1.xhtml");
  EXPECT_FALSE(resolve_href("OEBPS/ch1.xhtml", "https://example.org/x.html"));
  // Three steps up from a document one folder deep leave the archive, so there is no result
  // instead of a path cut off at the root.
  EXPECT_FALSE(resolve_href("OEBPS/ch1.xhtml", "../../../etc/passwd"));
}

TEST(BodyText, TakesTheBodyTextOfWellFormedAndForgivenDocuments) {
  // The tags p, br and li part words even where the markup has no space between them. The named
  // entities nbsp and mdash are not predefined in XML, yet the XML kind must resolve them, and
  // unclosed tags must not lose the text.
  const struct {
    const char* name;
    std::string markup;
    MarkupKind kind;
    std::string expected;
  } cases[] = {
      {"xhtml", "<html xmlns='http://www.w3.org/1999/xhtml'><head><title>Head</title></head>"
                "<body><h1>One</h1>\n<p>two <b>three</b></p><p><![CDATA[four]]></p><br/>five"
                "<script>var hidden;</script><style>p{}</style></body></html>",
       MarkupKind::Xml, "One two three four five"},
      {"html entities", "<html><head><title>T</title></head><body><p>a&nbsp;b &mdash; c &amp; d</p></body></html>",
       MarkupKind::Xml, "a b \xE2\x80\x94 c & d"},
      {"malformed xhtml", "<html><body><p>unclosed <br> paragraph<p>next</body></html>", MarkupKind::Xml,
       "unclosed paragraph next"},
      {"html", "<!DOCTYPE html><title>T</title><p>plain &hellip; html<li>item<script>x()</script>", MarkupKind::Html,
       "plain \xE2\x80\xA6 html item"},
      {"svg without body", "<svg xmlns='http://www.w3.org/2000/svg'><text>Cover text</text></svg>", MarkupKind::Xml,
       "Cover text"},
  };
  for (const auto& c : cases) EXPECT_EQ(body_text(c.markup, c.kind), c.expected) << c.name;
}

TEST(BodyText, SurvivesVeryDeepNestingAndBadBytes) {
  std::string deep = "<html><body>";
  // Well-formed but 200,000 levels deep, so code that used a stack frame for each level would risk
  // running out of stack.
  for (int i = 0; i < 200'000; ++i) deep += "<div>";
  deep += "deep text";
  for (int i = 0; i < 200'000; ++i) deep += "</div>";
  deep += "</body></html>";
  EXPECT_EQ(body_text(deep, MarkupKind::Xml), "deep text");

  // The HTML parser's time grows with the square of the depth: hostile
  // nesting is read only up to where it goes too deep, so the words before
  // it stay; long runs of unclosed paragraphs are not nesting.
  for (const MarkupKind kind : {MarkupKind::Html, MarkupKind::Xml}) {
    std::string hostile = "<html><body><p>Words&nbsp;before the nesting.</p>";
    // The elements are never closed, and the stray end tag matches nothing open, so the depth
    // grows with every turn of the loop.
    for (int i = 0; i < 200'000; ++i) hostile += i % 2 ? "<div></span>" : "<b>";
    EXPECT_EQ(body_text(hostile, kind), "Words before the nesting.");
  }
  std::string paragraphs = "<body>";
  for (int i = 0; i < 20'000; ++i) paragraphs += "<p>para<br>";
  // Each paragraph gives four letters and one separating space, except that the last has no space
  // after it: 20,000 times 5, less 1, is 99,999.
  EXPECT_EQ(body_text(paragraphs, MarkupKind::Html)->size(), 20'000u * 5 - 1);

  const auto text = body_text("<html><body><p>bad \xFF\xFE bytes</p></body></html>", MarkupKind::Xml);
  ASSERT_TRUE(text);
  // Each invalid byte turns into its own replacement character, three bytes long in UTF-8, and the
  // words around them stay.
  EXPECT_EQ(*text, "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes");
}

}  // namespace
}  // namespace pelio::epub
