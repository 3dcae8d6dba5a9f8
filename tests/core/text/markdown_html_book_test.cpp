// Markdown (GitHub dialect) and HTML books: what reaches the page.
#include <gtest/gtest.h>
#include <md4c-html.h>

#include <algorithm>
#include <memory>

#include "text/html_book.hpp"
#include "text/html_sanitizer.hpp"
#include "text/markdown_renderer.hpp"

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
      "[t](https://e.org/a b?c=1&d=\"2\" \"Ti&tle\") [j](javascript:alert(1)) [f](#Part-2) [r](rel/page.md)\n"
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

TEST(Markdown, TextKeepsTheLineBreaksBetweenBlocks) {
  EXPECT_EQ(render_markdown("# Title\n\nPara *one* & two.\n").text, "Title\nPara one & two.\n");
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
  for (const char* bad : {"<script", "javascript:", "onerror", "evil", "<iframe", "onmouseover"})
    EXPECT_EQ(md.html.find(bad), std::string::npos) << bad << " in " << md.html;
  EXPECT_NE(md.html.find("<a>x</a>"), std::string::npos) << md.html;
  EXPECT_NE(md.text.find("condition=3"), std::string::npos);
}

TEST(HtmlBook, TitleBodyAndTextOfTheDocument) {
  const HtmlBook book = load_html_book(
      "\xEF\xBB\xBF<!doctype html><html><head><title> The Book </title><style>p{}</style></head>"
      "<body><h1>Start</h1><p onclick=\"x()\">condition=3</p><script>alert(1)</script><p>end</p></body></html>");
  EXPECT_EQ(book.title, "The Book");
  EXPECT_EQ(book.html, "<h1>Start</h1><p>condition=3</p><p>end</p>");
  EXPECT_EQ(book.text, "Startcondition=3end");  // no breaks are added between blocks
  EXPECT_FALSE(load_html_book("<p>no title</p>").title.has_value());
}

}  // namespace
}  // namespace pelio::text
