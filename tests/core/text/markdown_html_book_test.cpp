// Markdown (GitHub dialect) and HTML books: what reaches the page.
#include <gtest/gtest.h>
#include <md4c-html.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "text/html_book.hpp"
#include "text/html_sanitizer.hpp"
#include "text/markdown_renderer.hpp"
#include "util/read_file.hpp"

namespace pelio::text {
namespace {

TEST(Markdown, RendersTheGithubDialect) {
  const RenderedMarkdown md = render_markdown(
      "# Title\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n~~gone~~ see https://example.org/x and www.example.com\n\n"
      "- [x] done\n- [ ] todo\n");
  EXPECT_NE(md.html.find("<h1>Title</h1>"), std::string::npos);
  EXPECT_NE(md.html.find("<table>"), std::string::npos);
  EXPECT_NE(md.html.find("<td>1</td>"), std::string::npos);
  EXPECT_NE(md.html.find("<del>gone</del>"), std::string::npos);
  EXPECT_NE(md.html.find("<a href=\"https://example.org/x\">https://example.org/x</a>"), std::string::npos);
  EXPECT_NE(md.html.find("<a href=\"http://www.example.com\">www.example.com</a>"), std::string::npos);
  EXPECT_NE(md.html.find("<input type=\"checkbox\" disabled checked>done"), std::string::npos);
  EXPECT_NE(md.html.find("<input type=\"checkbox\" disabled>todo"), std::string::npos);
}

SanitizedHtml md4c_then_sanitizer(std::string_view markdown) {
  std::string html;
  const auto sink = [](const MD_CHAR* data, MD_SIZE size, void* out) { static_cast<std::string*>(out)->append(data, size); };
  EXPECT_EQ(md_html(markdown.data(), static_cast<MD_SIZE>(markdown.size()), sink, &html, MD_DIALECT_GITHUB, 0), 0);
  return sanitize_html(html);
}

// Markup written straight from Markdown must be what the sanitiser would
// make of md4c's own HTML: same elements, same text, same URL decisions.
TEST(Markdown, MatchesMd4cHtmlPassedThroughTheSanitiser) {
  const std::vector<std::string> sources = {
      "# Head *em* **strong** `code` ~~del~~\n\npara with  \nbreak and soft\nbreak &#65;&#x1F600; &#0;\n\n"
      "> quote\n>\n> - a\n> - b\n\n3. three\n4. four\n\n- [x] done\n- [ ] todo\n\n---\n\n"
      "| l | c | r |\n|:--|:-:|--:|\n| 1 | 2 | 3 |\n\n```js\nlet a = 1 < 2 && \"q\";\n```\n\n"
      "[t](https://e.org/a b?c=1&d=\"2\" \"Ti&tle\") [j](javascript:alert(1)) [f](#Part-2)\n"
      "![alt *x*](http://evil/i.png \"t\") ![d](data:image/png;base64,AAAA) <https://auto.link/> www.x.org\n",
      "named &copy; &amp; entity and <b onclick=\"x()\">raw</b> html\n\n<div>\nblock\n</div>\n",
  };
  for (const std::string& source : sources) {
    const RenderedMarkdown ours = render_markdown(source);
    const SanitizedHtml reference = md4c_then_sanitizer(source);
    EXPECT_EQ(ours.html, reference.html);
    EXPECT_EQ(ours.text, reference.text);
  }
}

size_t occurrences(std::string_view haystack, std::string_view needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// Sources the fuzzer found breaking the renderer (md4c closing a link begun
// inside an image after the image) render with every link closed once.
TEST(Markdown, FuzzFindingsRenderWithBalancedLinks) {
  const auto folder = std::filesystem::path(PELIO_TEST_DATA_DIR) / "../../fuzz/regressions/markdown";
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    const std::string html = render_markdown(util::read_file(file.path())).html;
    EXPECT_EQ(occurrences(html, "<a "), occurrences(html, "</a>")) << file.path();
    EXPECT_EQ(occurrences(html, "<span"), occurrences(html, "</span>")) << file.path();
  }
}

TEST(Markdown, OutputPastItsCapStopsTheConversionWithAMessage) {
  // Every use of a reference link repeats its 2 KB destination.
  std::string source = "[a]: https://example.org/" + std::string(2000, 'x') + "\n\n";
  for (int i = 0; i < 1000; ++i) source += "[a] ";
  try {
    render_markdown(source, 1u << 20);
    ADD_FAILURE() << "2 MB of HTML written under a 1 MB cap";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "the document is too large to show: it converts to more than 1 MB");
  }
  EXPECT_EQ(occurrences(render_markdown(source).html, "</a>"), 1000u);
}

TEST(Markdown, TextKeepsTheLineBreaksBetweenBlocks) {
  EXPECT_EQ(render_markdown("# Title\n\nPara *one* & two.\n").text, "Title\nPara one & two.\n");
}

// The markup of serialised HTML without its text nodes.
std::string markup_only(std::string_view html) {
  std::string out;
  bool in_tag = false;
  for (char c : html) {
    if (c == '<') in_tag = true;
    if (in_tag) out += c;
    if (c == '>') in_tag = false;
  }
  return out;
}

// A source without a final line break, in a buffer of exactly its size:
// the sanitizer build reports any read past its end.
TEST(Markdown, ReadsNothingPastTheEndOfItsSource) {
  const std::string_view source = "![imgong** ](data:+~,x) [ok](#anch";
  const auto buffer = std::make_unique<char[]>(source.size());
  std::copy(source.begin(), source.end(), buffer.get());
  const RenderedMarkdown md = render_markdown(std::string_view(buffer.get(), source.size()));
  EXPECT_EQ(md.text, " [ok](#anch\n");
  EXPECT_NE(md.html.find("alt=\"imgong** \""), std::string::npos) << md.html;
}

TEST(Markdown, HostileMarkdownRunsNothing) {
  const RenderedMarkdown md = render_markdown(
      "<script>alert(1)</script>\n\n[x](javascript:alert(1)) <img src=x onerror=alert(1)> "
      "![remote](http://evil/x.png) <iframe src=\"http://evil/\"></iframe>\n\n"
      "<div onmouseover=\"alert(1)\">condition=3</div>\n");
  const std::string markup = markup_only(md.html);
  for (const char* bad : {"<script", "javascript:", "onerror", "evil", "<iframe", "onmouseover"})
    EXPECT_EQ(markup.find(bad), std::string::npos) << bad << " in " << md.html;
  // Tags that would hide what follows are shown as text instead.
  EXPECT_NE(md.text.find("<iframe src=\"http://evil/\"></iframe>"), std::string::npos) << md.text;
  EXPECT_NE(md.html.find("<a>x</a>"), std::string::npos) << md.html;
  EXPECT_NE(md.text.find("condition=3"), std::string::npos);
}

TEST(Markdown, EntitiesInLinkDestinationsTitlesAndInfoStringsAreDecodedOnce) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[y](https://example.com/?a=1&amp;b=2)", "<a href=\"https://example.com/?a=1&amp;b=2\">y</a>"},
      {"[l](https://e.org/ \"f&ouml;&ouml;\")", "<a href=\"https://e.org/\" title=\"f\xC3\xB6\xC3\xB6\">l</a>"},
      {"```f&ouml;&ouml;\ncode\n```", "<pre><code class=\"doc-language-f\xC3\xB6\xC3\xB6\">code\n</code></pre>"},
      {"![a](data:image/png;base64,AAAA \"&copy; me\")", "title=\"\xC2\xA9 me\""},
      {"[u](https://e.org/&nosuch;x)", "<a href=\"https://e.org/&amp;nosuch;x\">u</a>"},
      {"&copy; 2024 &amp; &nosuch; friends", "<p>\xC2\xA9 2024 &amp; &amp;nosuch; friends</p>"},
      {"&notit; &semi;", "<p>&amp;notit; ;</p>"},
  };
  for (const auto& [source, expected] : cases) {
    const RenderedMarkdown md = render_markdown(source);
    EXPECT_NE(md.html.find(expected), std::string::npos) << source << " gave " << md.html;
    EXPECT_EQ(md.html.find("&amp;amp;"), std::string::npos) << source;
  }
  EXPECT_EQ(render_markdown("&copy; 2024 &amp; &nosuch; friends").text, "\xC2\xA9 2024 & &nosuch; friends\n");
}

TEST(Markdown, AStrayTagNameInProseLeavesTheRestOfTheDocument) {
  for (const char* tag : {"style", "title", "script", "iframe", "noembed", "noframes", "template", "select",
                          "textarea", "xmp", "plaintext", "noscript", "video", "STYLE"}) {
    const std::string source = std::string("Put it in a <") + tag + "> element, closed by </" + tag +
                               ">.\n\n## After\n\nThe rest *stays* with <kbd>Ctrl</kbd>.\n";
    const RenderedMarkdown md = render_markdown(source);
    EXPECT_NE(md.html.find("<h2>After</h2>"), std::string::npos) << tag << ": " << md.html;
    EXPECT_NE(md.html.find("<em>stays</em> with <kbd>Ctrl</kbd>"), std::string::npos) << tag << ": " << md.html;
    EXPECT_NE(md.text.find(std::string("Put it in a <") + tag + "> element, closed by </" + tag + ">."),
              std::string::npos) << tag << ": " << md.text;
  }
}

TEST(Markdown, LinksAndPicturesNextToTheFileKeepTheirTextWithATooltip) {
  const RenderedMarkdown md = render_markdown(
      "See [the notes](notes/ch%201.md \"Chapter\"), [up](../README.md), ![A map](img/map.png) and ![](img/b&amp;w.png).\n");
  EXPECT_EQ(md.html,
            "<p>See <span class=\"doc-local-link\" title=\"Chapter \u2014 Local file (not opened from here): notes/ch%201.md\">"
            "the notes</span>, <span class=\"doc-local-link\" title=\"Local file (not opened from here): ../README.md\">up</span>, "
            "<span class=\"doc-local-image\" title=\"Local file (not opened from here): img/map.png\">A map</span> and "
            "<span class=\"doc-local-image\" title=\"Local file (not opened from here): img/b&amp;w.png\">[b&amp;w.png]</span>.</p>\n");
  EXPECT_EQ(md.text, "See the notes, up, A map and [b&w.png].\n");
  EXPECT_EQ(sanitize_html(md.html).html, md.html);  // what the sanitiser would keep
}

TEST(HtmlBook, TitleBodyAndTextOfTheDocument) {
  const HtmlBook book = load_html_book(
      "\xEF\xBB\xBF<!doctype html><html><head><title> The Book </title><style>p{}</style></head>"
      "<body><h1>Start</h1><p onclick=\"x()\">condition=3</p><script>alert(1)</script><p>end</p></body></html>");
  EXPECT_EQ(book.title, "The Book");
  EXPECT_EQ(book.html, "<h1>Start</h1><p>condition=3</p><p>end</p>");
  EXPECT_EQ(book.text, "Start\ncondition=3\nend");
  EXPECT_FALSE(load_html_book("<p>no title</p>").title.has_value());
}

TEST(HtmlBook, BlockBoundariesBecomeLineBreaksOfTheText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<p>one</p><p>two</p><p>three</p>", "one\ntwo\nthree"},
      {"<h2>Title</h2><div>a <b>bold</b> <i>word</i></div>", "Title\na bold word"},  // inline elements join
      {"<ul><li>x</li><li>y</li></ul>after", "x\ny\nafter"},
      {"<table><tr><td>c1</td><td>c2</td></tr><tr><td>d1</td></tr></table>", "c1\nc2\nd1"},
      {"line<br>next<hr>last", "line\nnext\nlast"},
      {"<div><div><p>deep</p></div></div><section>s</section>", "deep\ns"},
      // Markup laid out on lines keeps its own breaks and gains none.
      {"<p>one</p>\n<p>two</p>\n", "one\ntwo\n"},
      {"<p>one</p>  <p>two</p>", "one  \ntwo"},
      {"<p><span>no</span>break</p>", "nobreak"},
  };
  for (const auto& [html, text] : cases) EXPECT_EQ(load_html_book(html).text, text) << html;

  // Headings keep their own text.
  const SanitizedHtml clean = sanitize_html("<p>intro</p><h1>One</h1><p>body</p>");
  ASSERT_EQ(clean.headings.size(), 1u);
  EXPECT_EQ(clean.headings[0].text, "One");

  // Markdown with raw HTML goes through the same text.
  EXPECT_EQ(render_markdown("<div>one</div><div>two</div><p>three</p>\n").text, "one\ntwo\nthree\n");
}

}  // namespace
}  // namespace pelio::text
