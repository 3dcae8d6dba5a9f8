// Markdown (GitHub dialect) and HTML books: what reaches the page.
#include <gtest/gtest.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <fstream>
#include <filesystem>
#include <memory>

#include "text/html_book.hpp"
#include "text/html_sanitizer.hpp"
#include "text/markdown_images.hpp"
#include "text/markdown_renderer.hpp"
#include "../storage/temp_folder.hpp"
#include "util/read_file.hpp"

namespace pelio::text {
namespace {

TEST(Markdown, RendersTheGithubDialect) {
  const RenderedMarkdown md = render_markdown(
      "# Title\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n~~gone~~ see https://example.org/x and www.example.com\n\n"
      "- [x] done\n- [ ] todo\n");
  EXPECT_NE(md.html.find("<h1 id=\"doc-title\">Title</h1>"), std::string::npos);
  EXPECT_NE(md.html.find("<table>"), std::string::npos);
  EXPECT_NE(md.html.find("<td>1</td>"), std::string::npos);
  EXPECT_NE(md.html.find("<del>gone</del>"), std::string::npos);
  EXPECT_NE(md.html.find("<a href=\"https://example.org/x\">https://example.org/x</a>"), std::string::npos);
  EXPECT_NE(md.html.find("<a href=\"http://www.example.com\">www.example.com</a>"), std::string::npos);
  EXPECT_NE(md.html.find("<input type=\"checkbox\" disabled checked> done"), std::string::npos);
  EXPECT_NE(md.html.find("<input type=\"checkbox\" disabled> todo"), std::string::npos);
}

// Builds the reference for the comparison below: the library parses and writes the HTML, then the
// project's sanitiser cleans it. The function owns the parser, the tree and the string, and
// releases all three before it returns.
SanitizedHtml cmark_gfm_then_sanitizer(std::string_view markdown) {
  // Has to come before the lookups by name, which find nothing until the core extensions are
  // registered.
  cmark_gfm_core_extensions_ensure_registered();
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_FOOTNOTES);
  for (const char* name : {"table", "strikethrough", "autolink", "tasklist"})
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
  cmark_parser_feed(parser, markdown.data(), markdown.size());
  cmark_node* root = cmark_parser_finish(parser);
  // The unsafe option makes the library pass raw HTML and javascript: links through as they are.
  // Without it the library would drop them itself, and the comparison would no longer show what
  // the sanitiser decides.
  char* html = cmark_render_html(root, CMARK_OPT_UNSAFE, cmark_parser_get_syntax_extensions(parser));
  // Reads the C string, so it has to run before that string is freed.
  SanitizedHtml clean = sanitize_html(html);
  // The library allocated the string with its default allocator, so it goes back through the same
  // one.
  cmark_get_default_mem_allocator()->free(html);
  // Once parsing is finished the tree belongs to the caller; freeing the parser does not release
  // it.
  cmark_node_free(root);
  cmark_parser_free(parser);
  return clean;
}

// Our own additions to the library's markup: heading anchors, the class of
// task-list items.
std::string without_our_additions(std::string html) {
  // Offset 5 steps over the space, the two letters, the equals sign and the opening quote, so the
  // inner search finds the closing quote. In a level 1 heading with id doc-title, the space is at
  // 3 and the closing quote at 17, so 15 characters go and the bare tag is left. The search
  // resumes at the same place because the rest of the string has moved there.
  for (size_t at = html.find(" id=\"doc-"); at != std::string::npos; at = html.find(" id=\"doc-", at))
    html.erase(at, html.find('"', at + 5) + 1 - at);
  // This attribute has a fixed value, so its own length is enough to cut it out and no closing
  // quote needs finding.
  const std::string_view task_class = " class=\"doc-task-list-item\"";
  for (size_t at = html.find(task_class); at != std::string::npos; at = html.find(task_class, at))
    html.erase(at, task_class.size());
  return html;
}

// Markup written straight from Markdown must be what the sanitiser would
// make of cmark-gfm's own HTML: same elements, same text, same URL decisions.
TEST(Markdown, MatchesCmarkGfmHtmlPassedThroughTheSanitiser) {
  // The first source packs many constructs together: hard and soft breaks, numeric references
  // including one to character zero, a list starting at 3, aligned columns. The blank inside the
  // destination of [t] keeps it from being a link, which leaves the bare address to the autolink
  // extension. The second source mixes named entities with inline and block raw HTML.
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
    const SanitizedHtml reference = cmark_gfm_then_sanitizer(source);
    // The additions are removed from our side alone, so if the sanitiser let such an id or class
    // through from the library's HTML, the two would differ.
    EXPECT_EQ(without_our_additions(ours.html), reference.html);
    // The texts are compared as they are, since anchors and classes live in tags and add nothing
    // to the text.
    EXPECT_EQ(ours.text, reference.text);
  }
}

size_t occurrences(std::string_view haystack, std::string_view needle) {
  size_t n = 0;
  // Moves on by one character after a hit, so overlapping matches count too: "aa" occurs twice in
  // "aaa".
  for (size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// Sources the fuzzer found breaking an earlier renderer (a link begun inside
// an image closed after the image) render with every link closed once.
TEST(Markdown, FuzzFindingsRenderWithBalancedLinks) {
  // The samples lie outside the test data, two levels up. The directory iterator throws when the
  // folder does not exist, so a wrong path fails the test instead of passing it with nothing
  // checked.
  const auto folder = std::filesystem::path(PELIO_TEST_DATA_DIR) / "../../fuzz/regressions/markdown";
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    const std::string html = render_markdown(util::read_file(file.path())).html;
    EXPECT_EQ(occurrences(html, "<a "), occurrences(html, "</a>")) << file.path();
    // Spans are counted as well because links to local files are written as spans, and they can be
    // left open in the same way. The pattern has no blank after the name, so a span without
    // attributes counts too.
    EXPECT_EQ(occurrences(html, "<span"), occurrences(html, "</span>")) << file.path();
  }
}

TEST(Markdown, OutputPastItsCapStopsTheConversionWithAMessage) {
  // Every use of a reference link repeats its 2 KB destination.
  std::string source = "[a]: https://example.org/" + std::string(2000, 'x') + "\n\n";
  // Four bytes of source become more than 2,020 bytes of HTML. A source of about 6 KB therefore
  // grows past 2 MB, well over the cap of 1,048,576 bytes passed below.
  for (int i = 0; i < 1000; ++i) source += "[a] ";
  try {
    render_markdown(source, 1u << 20);
    // Reached when nothing was thrown; without this line a renderer that ignored its cap would
    // pass.
    ADD_FAILURE() << "2 MB of HTML written under a 1 MB cap";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "the document is too large to show: it converts to more than 1 MB");
  }
  // The same source under the default cap gives all 1000 links, which shows that the cap argument
  // caused the refusal and not the source itself.
  EXPECT_EQ(occurrences(render_markdown(source).html, "</a>"), 1000u);
}

TEST(Markdown, TextKeepsTheLineBreaksBetweenBlocks) {
  // A heading and a paragraph end in one line break each, the emphasis marks leave no trace, and
  // the ampersand is a plain character, not an entity.
  EXPECT_EQ(render_markdown("# Title\n\nPara *one* & two.\n").text, "Title\nPara one & two.\n");
}

// The markup of serialised HTML without its text nodes.
std::string markup_only(std::string_view html) {
  // The order of the three tests in the loop keeps both brackets: the opening one switches copying
  // on before the character is added, and the closing one switches it off afterwards. Escaped text
  // such as &lt;script has no real bracket, so it is left out.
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
  // A string literal is followed by a zero byte, so reading one byte too far in it could go
  // unnoticed. That is why the source is copied to the heap before it is rendered.
  const std::string_view source = "![imgong** ](data:+~,x) [ok](#anch";
  // Exactly as many bytes as the source has, with no terminator, so the first byte after the text
  // is already outside the allocation.
  const auto buffer = std::make_unique<char[]>(source.size());
  std::copy(source.begin(), source.end(), buffer.get());
  const RenderedMarkdown md = render_markdown(std::string_view(buffer.get(), source.size()));
  // The picture's description is not part of the text, so the text starts with the blank after the
  // picture. The unfinished link stays as typed, and the paragraph gets its line break although
  // the source has none.
  EXPECT_EQ(md.text, " [ok](#anch\n");
  // The two asterisks have no partner, so they stay in the description as characters, together
  // with the blank after them.
  EXPECT_NE(md.html.find("alt=\"imgong** \""), std::string::npos) << md.html;
}

TEST(Markdown, HostileMarkdownRunsNothing) {
  const RenderedMarkdown md = render_markdown(
      "<script>alert(1)</script>\n\n[x](javascript:alert(1)) <img src=x onerror=alert(1)> "
      "![remote](http://evil/x.png) <iframe src=\"http://evil/\"></iframe>\n\n"
      "<div onmouseover=\"alert(1)\">condition=3</div>\n");
  // Checks the tags alone, because the refused iframe is shown as readable text. That text still
  // contains its address, and a search of the whole HTML would report it.
  const std::string markup = markup_only(md.html);
  for (const char* bad : {"<script", "javascript:", "onerror", "evil", "<iframe", "onmouseover"})
    EXPECT_EQ(markup.find(bad), std::string::npos) << bad << " in " << md.html;
  // Tags that would hide what follows are shown as text instead.
  EXPECT_NE(md.text.find("<iframe src=\"http://evil/\"></iframe>"), std::string::npos) << md.text;
  // A link with a refused address keeps its element and its words and loses the address.
  EXPECT_NE(md.html.find("<a>x</a>"), std::string::npos) << md.html;
  // The word holds "on" followed by letters and an equals sign, the shape of an event attribute.
  // Ordinary text of that shape has to survive the removal of the real attribute on the same
  // element.
  EXPECT_NE(md.text.find("condition=3"), std::string::npos);
}

TEST(Markdown, EntitiesInLinkDestinationsTitlesAndInfoStringsAreDecodedOnce) {
  // Each pair is a source and a fragment its HTML must contain. An entity is decoded to its
  // character first, and the output is then escaped once: &amp; in a destination becomes an
  // ampersand and is written as &amp; again. Unknown names such as &nosuch; stay as typed with
  // their ampersand escaped. &notit; stays whole too, although HTML itself would accept &not at
  // its start.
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
    // This sequence would mean that an ampersand had been escaped twice.
    EXPECT_EQ(md.html.find("&amp;amp;"), std::string::npos) << source;
  }
  EXPECT_EQ(render_markdown("&copy; 2024 &amp; &nosuch; friends").text, "\xC2\xA9 2024 & &nosuch; friends\n");
}

TEST(Markdown, AStrayTagNameInProseLeavesTheRestOfTheDocument) {
  // An HTML parser would read much of what follows several of these tags as their raw content, or
  // drop it. The capitalised entry checks that names are matched whatever their case.
  for (const char* tag : {"style", "title", "script", "iframe", "noembed", "noframes", "template", "select",
                          "textarea", "xmp", "plaintext", "noscript", "video", "STYLE"}) {
    // Both the opening and the closing tag stand inside a sentence, so being closed is not enough
    // to make such a tag count as markup here.
    const std::string source = std::string("Put it in a <") + tag + "> element, closed by </" + tag +
                               ">.\n\n## After\n\nThe rest *stays* with <kbd>Ctrl</kbd>.\n";
    const RenderedMarkdown md = render_markdown(source);
    EXPECT_NE(md.html.find("<h2 id=\"doc-after\">After</h2>"), std::string::npos) << tag << ": " << md.html;
    EXPECT_NE(md.html.find("<em>stays</em> with <kbd>Ctrl</kbd>"), std::string::npos) << tag << ": " << md.html;
    // The sentence must come back with both tags spelled as the writer typed them, including their
    // case.
    EXPECT_NE(md.text.find(std::string("Put it in a <") + tag + "> element, closed by </" + tag + ">."),
              std::string::npos) << tag << ": " << md.text;
  }
}

TEST(Markdown, LinksAndPicturesNextToTheFileKeepTheirTextWithATooltip) {
  // No picture resolver is passed here, so even a plain relative picture becomes a span with a
  // tooltip. A title from the source comes first in that tooltip, then the path with its percent
  // escapes as written. A picture without a description shows its file name in square brackets.
  const RenderedMarkdown md = render_markdown(
      "See [the notes](notes/ch%201.md \"Chapter\"), [up](../README.md), ![A map](img/map.png) and ![](img/b&amp;w.png).\n");
  EXPECT_EQ(md.html,
            "<p>See <span class=\"doc-local-link\" title=\"Chapter \u2014 Local file (not opened from here): notes/ch%201.md\">"
            "the notes</span>, <span class=\"doc-local-link\" title=\"Local file (not opened from here): ../README.md\">up</span>, "
            "<span class=\"doc-local-image\" title=\"Local file (not opened from here): img/map.png\">A map</span> and "
            "<span class=\"doc-local-image\" title=\"Local file (not opened from here): img/b&amp;w.png\">[b&amp;w.png]</span>.</p>\n");
  // The tooltips stay out of the text, while the bracketed file name is in it, with its entity
  // decoded.
  EXPECT_EQ(md.text, "See the notes, up, A map and [b&w.png].\n");
  EXPECT_EQ(sanitize_html(md.html).html, md.html);  // what the sanitiser would keep
}

// Examples of the CommonMark and GFM specifications an earlier converter got
// wrong, with what GitHub shows for them.
TEST(Markdown, FollowsCommonMarkAndGfmAsGithubDoes) {
  // The expected strings are whole documents, so line breaks between tags count as well. In the
  // footnote case the second use gets its own id, ending in 1-2, so that each back link has a
  // separate target. The note without a use is left out, and the reference without a note stays as
  // text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      // A delimiter row shorter than the header row: no table, a paragraph.
      {"| abc | def |\n| --- |\n| bar |\n", "<p>| abc | def |\n| --- |\n| bar |</p>\n"},
      // An empty cell keeps the columns after it in place.
      {"| a | b | c |\n| - | - | - |\n| d || e |\n",
       "<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n<th>c</th>\n</tr>\n</thead>\n"
       "<tbody>\n<tr>\n<td>d</td>\n<td></td>\n<td>e</td>\n</tr>\n</tbody>\n</table>\n"},
      // A table right after a paragraph line.
      {"Intro line\n| a |\n| - |\n| 1 |\n",
       "<p>Intro line</p>\n<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n"
       "<tbody>\n<tr>\n<td>1</td>\n</tr>\n</tbody>\n</table>\n"},
      // An escaped pipe inside code in a cell loses its backslash.
      {"| x |\n| - |\n| `a\\|b` |\n",
       "<table>\n<thead>\n<tr>\n<th>x</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td><code>a|b</code></td>\n</tr>\n"
       "</tbody>\n</table>\n"},
      // Footnotes: numbered in order of first use, each use linked back.
      {"Text[^n] and[^n], not[^none].\n\n[^n]: A *note*.\n\n[^unused]: Never cited.\n",
       "<p>Text<sup class=\"doc-footnote-ref\"><a href=\"#doc-fn-1\" id=\"doc-fnref-1\">1</a></sup> and"
       "<sup class=\"doc-footnote-ref\"><a href=\"#doc-fn-1\" id=\"doc-fnref-1-2\">1</a></sup>, not[^none].</p>\n"
       "<section class=\"doc-footnotes\">\n<ol>\n<li id=\"doc-fn-1\">\n<p>A <em>note</em>. "
       "<a href=\"#doc-fnref-1\" class=\"doc-footnote-backref\" title=\"Back to reference 1\">\u21A9</a> "
       "<a href=\"#doc-fnref-1-2\" class=\"doc-footnote-backref\" title=\"Back to reference 1-2\">\u21A9<sup>2</sup></a>"
       "</p>\n</li>\n</ol>\n</section>\n"},
      // A footnote made of blocks gets its links back after them.
      {"x[^b]\n\n[^b]:\n    > quoted\n",
       "<p>x<sup class=\"doc-footnote-ref\"><a href=\"#doc-fn-1\" id=\"doc-fnref-1\">1</a></sup></p>\n"
       "<section class=\"doc-footnotes\">\n<ol>\n<li id=\"doc-fn-1\">\n<blockquote>\n<p>quoted</p>\n</blockquote>\n "
       "<a href=\"#doc-fnref-1\" class=\"doc-footnote-backref\" title=\"Back to reference 1\">\u21A9</a>\n</li>\n"
       "</ol>\n</section>\n"},
  };
  for (const auto& [source, expected] : cases) {
    const RenderedMarkdown md = render_markdown(source);
    EXPECT_EQ(md.html, expected) << source;
    // Running the sanitiser over the result must change nothing: the ids, classes and titles
    // written for footnotes have to be among those it keeps.
    EXPECT_EQ(sanitize_html(md.html).html, md.html) << "the sanitiser would change " << source;
  }
}

// A complete raw HTML block goes to the sanitiser, which drops what it must;
// the rest of the document stays.
TEST(Markdown, ClosedRawHtmlBlocksGoToTheSanitiser) {
  // Markdown inside a raw block is not converted, hence the asterisks around "kept". An unclosed
  // style block runs to the end of the source, which is why the last case shows "After" without a
  // paragraph around it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<script>alert(1)</script>\n\nAfter\n", "<p>After</p>\n"},
      {"<style>\np { color: red }\n</style>\n\nAfter\n", "<p>After</p>\n"},
      {"<div>\n*kept*\n</div>\n\nAfter\n", "<div>\n*kept*\n</div>\n<p>After</p>\n"},
      // Never closed: it would hide the rest, so it is shown as text.
      {"x\n\n<style>\nunclosed\n\nAfter\n", "<p>x</p>\n&lt;style&gt;\nunclosed\n\nAfter\n"},
  };
  for (const auto& [source, expected] : cases) EXPECT_EQ(render_markdown(source).html, expected) << source;
  // Two facts are fixed here instead of the full output: no such element reaches the page, and the
  // paragraph behind it is still a paragraph. The blank lines inside the element are part of the
  // case.
  const RenderedMarkdown textarea = render_markdown("<textarea>\n\nfoo\n\n</textarea>\n\nAfter\n");
  EXPECT_EQ(textarea.html.find("<textarea"), std::string::npos) << textarea.html;
  EXPECT_NE(textarea.html.find("<p>After</p>"), std::string::npos) << textarea.html;
}

TEST(Markdown, HeadingsGetTheAnchorsGithubGivesThem) {
  // The second A takes a-1, so the heading A-1 finds its own anchor used and becomes a-1-1. In the
  // last heading the ampersand and the exclamation mark vanish; the two blanks around the
  // ampersand become two hyphens. String literals are split after some escapes because the letters
  // b and e would be read as further hex digits.
  const RenderedMarkdown md =
      render_markdown("## Install it\n\n[x](#install-it) [y](#%C3%BCber-code--more)\n\n# A\n# A\n# A-1\n"
                      "# \xC3\x9C" "ber `code` & *more*!\n");
  // Links inside the document get the same doc- prefix as the anchors. The percent escapes in the
  // link stay, while the anchor holds the lower-case letter itself.
  EXPECT_EQ(md.html,
            "<h2 id=\"doc-install-it\">Install it</h2>\n"
            "<p><a href=\"#doc-install-it\">x</a> <a href=\"#doc-%C3%BCber-code--more\">y</a></p>\n"
            "<h1 id=\"doc-a\">A</h1>\n<h1 id=\"doc-a-1\">A</h1>\n<h1 id=\"doc-a-1-1\">A-1</h1>\n"
            "<h1 id=\"doc-\xC3\xBC" "ber-code--more\">\xC3\x9C" "ber <code>code</code> &amp; <em>more</em>!</h1>\n");
  ASSERT_EQ(md.headings.size(), 5u);
  // The list of headings holds their plain text, without code or emphasis marks and with the
  // ampersand unescaped.
  EXPECT_EQ(md.headings[4].text, "\xC3\x9C" "ber code & more!");
  EXPECT_EQ(md.headings[0].level, 2);
}

TEST(Markdown, AReferenceRepeatedBeyondTheMemoryBudgetIsRefusedWithAMessage) {
  // Each use of the reference copies its 100 KB destination into the tree.
  std::string source = "[a]: https://example.org/" + std::string(100000, 'x') + "\n\n";
  // 400 uses add 1,600 bytes to the source but stand for 40 MB of copied destinations.
  for (int i = 0; i < 400; ++i) source += "[a] ";
  try {
    render_markdown(source, 1u << 20);
    ADD_FAILURE() << "40 MB of links parsed under a budget of a few MB";
  } catch (const std::runtime_error& error) {
    // The output cap is the same 1 MB as in the test further up, and the eleventh link would pass
    // it. Expecting the message about memory instead shows that the conversion is stopped before
    // that much HTML is written.
    EXPECT_STREQ(error.what(), "the document is too large to show: converting it needs more than 4 MB");
  }
}

// Pictures next to a Markdown file: shown through the host when they are
// pictures inside the file's folder, whatever the path says.
TEST(MarkdownPictures, OnlyPicturesInsideTheFolderAreShown) {
  const storage::testing::TempFolder temp;
  const auto folder = temp.path() / "book";
  std::filesystem::create_directories(folder / "docs");
  // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
  // before the lookups start.
  const auto write = [](const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  };
  write(folder / "figure.png", "\x89PNG picture");
  write(folder / "docs" / "books.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
  write(folder / "notes.txt", "not a picture");
  write(temp.path() / "outside.png", "\x89PNG outside");
  // Both links have a picture's name and lie inside the folder. One leads to a picture outside it
  // and the other to a text file inside it, so the target has to be judged and not the name asked
  // for.
  std::filesystem::create_symlink(temp.path() / "outside.png", folder / "escape.png");
  std::filesystem::create_symlink(folder / "notes.txt", folder / "disguised.png");
  // The temporary folder may itself be reached through a link. Resolving it first makes the
  // expected paths comparable with resolved results.
  const auto real = std::filesystem::canonical(folder);

  EXPECT_EQ(local_picture(real, "figure.png"), real / "figure.png");
  // The query is ignored and the dot segment is folded away; the next line adds an escaped dot and
  // a step up that stays inside the folder.
  EXPECT_EQ(local_picture(real, "docs/./books.svg?raw=true"), real / "docs" / "books.svg");
  EXPECT_EQ(local_picture(real, "docs/../figure%2Epng"), real / "figure.png");
  for (const char* refused : {"../outside.png", "docs/../../outside.png", "escape.png", "disguised.png",
                              "notes.txt", "missing.png", "/etc/x.png", "%2E%2E/outside.png", "docs", ""})
    EXPECT_FALSE(local_picture(real, refused).has_value()) << refused;

  OpenMarkdownFolders folders;
  // The id stands for the folder in addresses, so the page names a picture by id and relative path
  // and does not see where the folder is.
  const std::string id = folders.add(real);
  const shell::Resource picture = serve_markdown_picture(folders, id + "/docs/books.svg");
  EXPECT_EQ(picture.mime_type, "image/svg+xml");
  EXPECT_EQ(picture.body->view(), "<svg xmlns='http://www.w3.org/2000/svg'/>");
  // The same refusals hold when a picture is asked for by address, here as an exception instead of
  // an empty result. The last entry uses an id for which no folder was added.
  for (const std::string& refused : {id + "/../outside.png", id + "/escape.png", id + "/notes.txt", std::string("9/figure.png")})
    EXPECT_THROW(serve_markdown_picture(folders, refused), shell::ResourceError) << refused;

  // Markdown and raw HTML pictures alike; a refused one keeps its description.
  const MarkdownImageResolver resolve = [&](std::string_view source) { return local_picture_url(real, id, source); };
  const std::string url = "pelio://app/markdown/" + id + "/";
  // The refused picture has no description, so its bracketed file name stands in, just as without
  // a resolver.
  EXPECT_EQ(render_markdown("![A figure](figure.png) ![](../outside.png)\n", kMaxMarkdownOutputBytes, resolve).html,
            "<p><img src=\"" + url + "figure.png\" alt=\"A figure\"> <span class=\"doc-local-image\" "
            "title=\"Local file (not opened from here): ../outside.png\">[outside.png]</span></p>\n");
  const std::string with_html =
      render_markdown("<img src=\"docs/books.svg\" alt=\"Books\">\n\n![](figure.png) <img src=\"notes.txt\">\n",
                      kMaxMarkdownOutputBytes, resolve).html;
  EXPECT_NE(with_html.find("src=\"" + url + "docs/books.svg\""), std::string::npos) << with_html;
  EXPECT_NE(with_html.find("src=\"" + url + "figure.png\""), std::string::npos) << with_html;
  // A refused picture in raw HTML leaves no trace of its path, unlike one written in Markdown,
  // whose tooltip names the file.
  EXPECT_EQ(with_html.find("notes.txt"), std::string::npos) << with_html;
}

TEST(HtmlBook, TitleBodyAndTextOfTheDocument) {
  // The source starts with a byte order mark, and the title has blanks around it, which are cut.
  // The HTML kept is the content of the body, without the body element itself.
  const HtmlBook book = load_html_book(
      "\xEF\xBB\xBF<!doctype html><html><head><title> The Book </title><style>p{}</style></head>"
      "<body><h1>Start</h1><p onclick=\"x()\">condition=3</p><script>alert(1)</script><p>end</p></body></html>");
  EXPECT_EQ(book.title, "The Book");
  EXPECT_EQ(book.html, "<h1>Start</h1><p>condition=3</p><p>end</p>");
  EXPECT_EQ(book.text, "Start\ncondition=3\nend");
  // A missing title is an empty optional, which callers can tell from a title that is there.
  EXPECT_FALSE(load_html_book("<p>no title</p>").title.has_value());
}

TEST(HtmlBook, BlockBoundariesBecomeLineBreaksOfTheText) {
  // A break goes between blocks, not after the last one, so nested blocks that end together add a
  // single one. White space between two paragraphs stays and the break follows it, as the case
  // with two blanks shows. Table cells are separated like blocks.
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
  // The breaks that separate a heading from its neighbours belong to the document's text and must
  // not leak into the heading's own.
  EXPECT_EQ(clean.headings[0].text, "One");

  // Markdown with raw HTML goes through the same text.
  EXPECT_EQ(render_markdown("<div>one</div><div>two</div><p>three</p>\n").text, "one\ntwo\nthree\n");
}

}  // namespace
}  // namespace pelio::text
