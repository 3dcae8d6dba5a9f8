// The allow-list sanitiser: hostile markup is removed, text stays as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/html_sanitizer.hpp"
#include "text/style_filter.hpp"

namespace pelio::text {
namespace {

// The forbidden words are in lower case, so the output must be lowered before the search or
// "foreignObject" would slip through. The lambda takes unsigned char because tolower is undefined
// for negative values, which bytes from 0x80 up become where char is signed.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The markup without the (escaped, inert) text of quoted attribute values.
std::string markup_only(std::string_view html) {
  std::string out;
  bool in_tag = false;
  char quote = 0;
  for (char c : html) {
    // Inside a value everything is skipped, including the closing quote and any > in it; only the
    // same kind of quote ends it. The opening quote was already copied, so <a href="#x">b becomes
    // <a href=">b.
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    // Quotes count only within a tag. Without that check a quotation mark in running text would
    // swallow the markup after it and hide it from the search.
    if (in_tag && (c == '"' || c == '\'')) quote = c;
    if (c == '<') in_tag = true;
    if (c == '>') in_tag = false;
    out += c;
  }
  return out;
}

// Nothing that can run, navigate, submit, frame, or load from elsewhere.
const std::vector<std::string> kForbidden = {
    "<script", "onerror", "onload", "onclick", "onmouseover", "javascript:", "vbscript:", "<iframe", "srcdoc",
    "<frame", "<meta", "<base", "<form", "<object", "<embed", "<link", "<style", "url(", "evil", "data:text",
    "<use", "<animate", "<set", "foreignobject", "<textarea", "<select", "<button", "<template", "<noscript",
    "position"};

// The name appears in failure messages, and the text is compared exactly with the sanitiser's
// plain text, so a case also fails when too much is removed.
struct HostileCase {
  const char* name;
  const char* html;
  const char* text;  // what the reader must still see
};

// Several inputs only show their meaning once decoded. The blanks and references in the "java scr
// ipt" link are tabs and a line feed, which URL parsers drop; &#106; is j and &colon; is a colon;
// \75 is a CSS escape for u, giving url(. Form controls lose their elements but keep the text of
// the textarea and the button, hence "noteGo", while the select option disappears. The contents of
// script, style, template and noscript leave no text either.
const std::vector<HostileCase> kHostile = {
    {"script element", "<p>Hi<script>alert(1)</script> there</p>", "Hi there"},
    {"script in head", "<html><head><script src=http://evil/x.js></script></head><body>B</body></html>", "B"},
    {"onerror handler", "<img src=x onerror=alert(1)>ok", "ok"},
    {"handlers on text", "<p onclick=\"alert(1)\" ONMOUSEOVER='x()'>t</p>", "t"},
    {"javascript link", "<a href=\"javascript:alert(1)\">click</a>", "click"},
    {"obfuscated javascript link", "<a href=\" &#x09;java\tscr&#10;ipt:alert(1)\">c</a>", "c"},
    {"entity-encoded javascript link", "<a href=\"&#106;avascript&colon;alert(1)\">c</a>", "c"},
    {"vbscript link", "<a href='VBScript:msgbox(1)'>v</a>", "v"},
    {"data html link", "<a href=\"data:text/html,<script>alert(1)</script>\">d</a>", "d"},
    {"iframe srcdoc", "<iframe srcdoc=\"<script>alert(1)</script>\"></iframe>after", "after"},
    {"frames", "<frameset><frame src=\"http://evil/\"></frameset>", ""},
    {"meta refresh", "<meta http-equiv=\"refresh\" content=\"0;url=http://evil/\"><p>m</p>", "m"},
    {"base", "<base href=\"http://evil/\"><a href=\"#x\">in</a>", "in"},
    {"svg with script", "<svg onload=alert(1)><script>alert(1)</script><circle r=\"5\"/><text>s</text></svg>", "s"},
    {"svg link", "<svg><a xlink:href=\"javascript:alert(1)\"><text>t</text></a></svg>", "t"},
    {"svg use and animate", "<svg><use href=\"http://evil/s.svg#a\"/><animate attributeName=\"href\" to=\"javascript:alert(1)\"/><set attributeName=\"onload\" to=\"alert(1)\"/></svg>x", "x"},
    {"svg foreign object", "<svg><foreignObject><iframe src=\"http://evil/\"></iframe></foreignObject></svg>x", "x"},
    {"svg remote image", "<svg><image href=\"http://evil/x.png\"/><rect fill=\"url(http://evil/p)\"/></svg>x", "x"},
    {"remote images", "<img src=\"http://evil/a.png\"><img src=\"https://evil/b.png\"><img src=\"//evil/c.png\"><img src=\"\\\\evil\\d.png\"><img srcset=\"http://evil/e.png 2x\">x", "x"},
    {"relative image without resolver", "<img src=\"../../etc/evil.png\">x", "x"},
    {"form controls", "<form action=\"http://evil/\"><input type=\"text\" name=\"q\"><textarea>note</textarea><select><option>o</option></select><button>Go</button></form>", "noteGo"},
    {"object and embed", "<object data=\"http://evil/x.swf\"><param name=a value=b></object><embed src=\"http://evil/y\">x", "x"},
    {"link and style sheets", "<link rel=stylesheet href=\"http://evil/s.css\"><style>@import url(http://evil/i.css); body{display:none}</style>x", "x"},
    {"remote style url", "<p style=\"background:url(http://evil/x.png); color: red\">s</p>", "s"},
    {"escaped style url", "<p style=\"background-image: \\75rl(http://evil/x.png)\">s</p>", "s"},
    {"fixed overlay", "<div style=\"position:fixed;top:0;left:0;width:100%\">o</div>", "o"},
    {"noscript trick", "<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\"></noscript>x", "x"},
    {"mathml script", "<math><mtext><script>alert(1)</script>m</mtext></math>", "m"},
    {"template", "<template><script>alert(1)</script></template>x", "x"},
    {"checkbox only", "<input type=\"checkbox\" checked onclick=\"alert(1)\"><input type=\"image\" src=\"http://evil/\">x", "x"},
    {"comment", "<!-- <script>alert(1)</script> -->x", "x"},
};

TEST(HtmlSanitizer, HostileInputsLoseEveryActiveOrRemotePart) {
  for (const HostileCase& c : kHostile) {
    const SanitizedHtml clean = sanitize_html(c.html);
    // Quoted values are cut out first, since a harmless title or alt text may contain any of these
    // words.
    const std::string html = lower(markup_only(clean.html));
    for (const std::string& bad : kForbidden) EXPECT_EQ(html.find(bad), std::string::npos) << c.name << ": " << clean.html;
    EXPECT_EQ(clean.text, c.text) << c.name;
    // Parsing the output again must change nothing. Markup that reads differently the second time
    // could bring back elements that the first pass had removed.
    EXPECT_EQ(sanitize_html(clean.html).html, clean.html) << c.name << ": not stable when parsed again";
  }
}

// Whatever the input, the sanitiser's output is a fixed point of it.
TEST(HtmlSanitizer, SanitisingTwiceGivesTheSameResult) {
  std::vector<std::string> inputs;
  // The hostile inputs are reused here to compare text, blocks and headings as well, not just the
  // HTML.
  for (const HostileCase& c : kHostile) inputs.emplace_back(c.html);
  // These are shapes that HTML parsers rearrange: missing end tags, misnested formatting, nested
  // links, list items in odd places. The parser also drops one line feed right after <pre>, so the
  // output has to write it back or a line would vanish with each pass. The last input gives one
  // image both href and xlink:href, and the choice between them must not flip.
  for (const char* extra :
       {"<h1 id=\"a\">T<a href=\"#a\">x</a></h1><table><tr><td>no tbody</td></tr></table>",
        "<pre>\n\nlead</pre><ul><li>a<ul><li>b</ul></ul><p>unclosed<div>block in p",
        "<svg viewBox=\"0 0 1 1\"><linearGradient id=\"g\"/></svg><math><mi>x</mi></math>",
        "&lt;style&gt;text&lt;/style&gt; <b><i>mis</b>nested</i> <textarea>swallow",
        // An unknown element (dropped, its children kept) carries a heading into another.
        "<h2 id='h'>H<dea/h2><h3 id='i'>I<pre>  keep  </pre>",
        // Unwrapped elements carry tags into elements the parser closes at them.
        "<p><a href='#x'>a<math><mi><div>b</div></mi></math>c</a></p>",
        "<li>a<button><li>b</li></button></li><dl><dt>t<marquee><dd>d</dd></marquee></dl>",
        "<a href='#1'>a<marquee><a href='#2'>b</a></marquee></a>",
        "<ruby>a<p>b<marquee><rt>c</rt></marquee></p></ruby>",
        // gumbo answers a stray </p> inside SVG with an HTML <p> there.
        "<svg><a><text>t</text></p></a></svg>",
        "<pre><x-y>\nlead</x-y></pre><pre><script></script>\nafter a dropped element</pre>",
        "<svg><image xlink:href='data:image/png;base64,BB' href='data:image/png;base64,AA'></image></svg>"}) {
    inputs.emplace_back(extra);
  }
  for (const std::string& input : inputs) {
    const SanitizedHtml once = sanitize_html(input);
    const SanitizedHtml twice = sanitize_html(once.html);
    EXPECT_EQ(twice.html, once.html) << input;
    EXPECT_EQ(twice.text, once.text) << input;
    // Blocks are offsets into the HTML, so they can only match when the strings above do.
    EXPECT_EQ(twice.blocks, once.blocks) << input;
    // Equal counts are asserted first because the loop below indexes both lists with one counter.
    ASSERT_EQ(twice.headings.size(), once.headings.size()) << input;
    for (size_t i = 0; i < once.headings.size(); ++i) EXPECT_EQ(twice.headings[i].text, once.headings[i].text) << input;
  }
}

TEST(HtmlSanitizer, TextStaysExactlyAsWritten) {
  // Words that look like handlers or script links are harmless as text and must not be touched. In
  // the pre case the input has two line feeds and the expected text one, because the parser drops
  // the first. &nbsp; turns into U+00A0, the bytes C2 A0.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<p>condition=3 and onload=1, onclick = 2</p>", "condition=3 and onload=1, onclick = 2"},
      {"<b>javascript:alert(1)</b>", "javascript:alert(1)"},
      {"<p>&lt;script&gt;alert(1)&lt;/script&gt; Fish &amp; Chips&nbsp;\"q\"</p>",
       "<script>alert(1)</script> Fish & Chips\xC2\xA0\"q\""},
      {"<pre>\n\n  code\n</pre>", "\n  code\n"},
  };
  for (const auto& [html, text] : cases) {
    const SanitizedHtml clean = sanitize_html(html);
    EXPECT_EQ(clean.text, text);
    // The second pass goes over the written HTML, so a missing escape would show here: "<script>"
    // in the text would come back as an element and disappear.
    EXPECT_EQ(sanitize_html(clean.html).text, text) << clean.html;
  }
  // Quotation marks in text are written plainly, while < and & are escaped again.
  EXPECT_EQ(sanitize_html("<p>a &lt;b&gt; &amp; \"c\"</p>").html, "<p>a &lt;b&gt; &amp; \"c\"</p>");
}

TEST(HtmlSanitizer, KeepsDocumentStructureAndSafeLinks) {
  const SanitizedHtml clean = sanitize_html(
      "<h2 id=\"c1\" class=\"x\" onclick=\"y()\">T</h2><p align=\"center\"><strong>b</strong><em>i</em><u>u</u><s>s</s>"
      "<del>d</del><sup>1</sup><br></p><ul><li>x</li></ul><ol start=\"3\"><li>y</li></ol>"
      "<table><tr><th scope=\"col\">h</th><td colspan=\"2\" style=\"color: red; position: absolute\">c</td></tr></table>"
      "<blockquote>q</blockquote><a href=\"https://e.org/\" target=\"_blank\">l</a><a href=\"#c1\">in</a>"
      "<a href=\"mailto:a@b.c\">m</a><a href=\"page2.html\">rel</a><img src=\"data:image/png;base64,AAAA\" alt=\"pic\">"
      "<input type=\"checkbox\" checked>");
  // The parser adds the tbody. The style keeps its colour but not its position, and target and the
  // click handler are gone. The relative link stays as an a without href, since the document has
  // no page2.html to lead to. The checkbox is kept but disabled.
  EXPECT_EQ(clean.html,
            "<h2 id=\"doc-c1\" class=\"doc-x\">T</h2><p align=\"center\"><strong>b</strong><em>i</em><u>u</u><s>s</s>"
            "<del>d</del><sup>1</sup><br></p><ul><li>x</li></ul><ol start=\"3\"><li>y</li></ol>"
            "<table><tbody><tr><th scope=\"col\">h</th><td colspan=\"2\" style=\"color: red\">c</td></tr></tbody></table>"
            "<blockquote>q</blockquote><a href=\"https://e.org/\">l</a><a href=\"#doc-c1\">in</a>"
            "<a href=\"mailto:a@b.c\">m</a><a>rel</a><img src=\"data:image/png;base64,AAAA\" alt=\"pic\">"
            "<input type=\"checkbox\" disabled checked>");
}

TEST(HtmlSanitizer, ReportsTitleBlocksAndHeadings) {
  const std::string input =
      "<html><head><title>  My Book \n</title></head><body>\n<h1>One <em>1</em></h1> text <p>a</p><hr>"
      "<custom><p>b</p></custom><div><h3>Deep</h3></div></body></html>";
  const SanitizedHtml clean = sanitize_html(input);
  // Blanks and the line feed around the title are trimmed.
  EXPECT_EQ(clean.title, "My Book");
  std::vector<std::string> blocks;
  // Start and end are offsets into the std::string itself, with the end exclusive.
  for (const auto& [start, end] : clean.blocks) blocks.push_back(clean.html.substr(start, end - start));
  // Loose text between elements forms no block. The custom element is unwrapped, so its paragraph
  // moves up to the top level. The div is one block, and the h3 inside it makes no block of its
  // own but still counts as a heading.
  EXPECT_EQ(blocks, (std::vector<std::string>{"<h1>One <em>1</em></h1>", "<p>a</p>", "<hr>", "<p>b</p>",
                                              "<div><h3>Deep</h3></div>"}));
  ASSERT_EQ(clean.headings.size(), 2u);
  EXPECT_EQ(clean.headings[0].level, 1);
  EXPECT_EQ(clean.headings[0].text, "One 1");
  EXPECT_EQ(clean.headings[1].level, 3);
  // A title of blanks alone is reported as no title, so callers need not check for an empty one.
  EXPECT_FALSE(sanitize_html("<title> </title><p>x</p>").title.has_value());
}

TEST(HtmlSanitizer, RelativeImagesGoThroughTheResolver) {
  SanitizeOptions options;
  // The resolver maps a path inside the book to an address the page may load, and nullopt refuses
  // it.
  options.resolve_image = [](std::string_view path) -> std::optional<std::string> {
    if (path == "images/a.png") return "pelio://app/book/1/images/a.png";
    return std::nullopt;
  };
  // A refused image loses its src but stays as an element. The resolved address is written
  // although its scheme is not one an input could use by itself.
  EXPECT_EQ(sanitize_html("<img src=\"images/a.png\"><img src=\"b.png\"><img src=\"//evil/a.png\">", options).html,
            "<img src=\"pelio://app/book/1/images/a.png\"><img><img>");
}

TEST(HtmlSanitizer, SurvivesDeepNestingAndInvalidUtf8) {
  std::string deep;
  // 4000 levels stay below the limit of 4096, so this input must be accepted and its text found at
  // the bottom.
  for (int i = 0; i < 4000; ++i) deep += "<div>";
  EXPECT_EQ(sanitize_html(deep + "x").text, "x");
  // FF can never occur in UTF-8. It is replaced by U+FFFD, the bytes EF BF BD, and the text before
  // it is kept.
  EXPECT_EQ(sanitize_html("<p>a\xFF</p>").text, "a\xEF\xBF\xBD");

  // Past the limit the parser's time would grow with the square of the depth.
  for (int i = 0; i < 200; ++i) deep += "<span>";
  try {
    sanitize_html(deep + "x");
    ADD_FAILURE() << "markup nested 4200 levels deep was accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("nested more than 4096 levels deep"), std::string::npos) << error.what();
  }
}

// A document's ids and class names live in a namespace of their own, so its
// markup can never take on the page's classes (a full-window dialog layer)
// or ids; links inside the document follow their targets.
TEST(HtmlSanitizer, DocumentNamesStayInTheirOwnNamespace) {
  struct Case {
    const char* name;
    const char* html;
    const char* expected;
  };
  // Each class in a list gets the prefix, and tabs, line feeds and repeated blanks shrink to one
  // space. A name that already starts with doc- is left alone; otherwise a second pass would give
  // doc-doc-a. References change with their ids, both in href="#toast" and in paint values such as
  // url(#g), whose spelling is otherwise kept. The label is unwrapped, so its reference goes with
  // it.
  const std::vector<Case> cases = {
      {"page classes", "<div class=\"confirm-layer\"><div class=\"confirm-box\">Sign in</div></div>",
       "<div class=\"doc-confirm-layer\"><div class=\"doc-confirm-box\">Sign in</div></div>"},
      {"class list blanks", "<p class=\" a\tb\n\nc \">t</p>", "<p class=\"doc-a doc-b doc-c\">t</p>"},
      {"renamed once", "<p class=\"doc-a b\">t</p>", "<p class=\"doc-a doc-b\">t</p>"},
      {"no class left", "<p class=\" \">t</p>", "<p>t</p>"},
      {"id and its link", "<h2 id=\"toast\">H</h2><a href=\"#toast\">back</a>",
       "<h2 id=\"doc-toast\">H</h2><a href=\"#doc-toast\">back</a>"},
      {"label reference", "<label for=\"header\" class=\"dialog-btn\">x</label>", "x"},
      {"svg names and paint references",
       "<svg><defs><linearGradient id=\"g\"></linearGradient></defs>"
       "<rect class=\"modal-box\" fill=\"url(#g)\" stroke=\"URL( '#doc-h')\"></rect></svg>",
       "<svg><defs><linearGradient id=\"doc-g\"></linearGradient></defs>"
       "<rect class=\"doc-modal-box\" fill=\"url(#doc-g)\" stroke=\"URL( '#doc-h')\"></rect></svg>"},
  };
  for (const Case& c : cases) {
    const std::string once = sanitize_html(c.html).html;
    EXPECT_EQ(once, c.expected) << c.name;
    EXPECT_EQ(sanitize_html(once).html, once) << c.name;
  }
}

TEST(HtmlSanitizer, SanitisingItsOwnOutputChangesNothing) {
  // The first two strings need an explicit length, because a constructor taking only the pointer
  // would stop at the leading NUL. The rest begin with blanks or bare text, which the parser
  // treats differently before the body starts, or hold control characters as references. A
  // carriage return written out raw, for example, would be read as a line feed the next time.
  const std::vector<std::string> inputs = {
      std::string("\0\n", 2), std::string("\0 `", 3), "\n \t<p>x</p>", " text first", "<p>a</p>\n<p>b</p>",
      "x&#1;y&#13;z&#127;&#129;&#xFDD0;&#xFFFF;&#x10FFFF;<a title='&#2;&#13;'>t</a>",
  };
  for (const auto& input : inputs) {
    const std::string once = sanitize_html(input).html;
    EXPECT_EQ(sanitize_html(once).html, once) << input;
  }
}

TEST(StyleFilter, KeepsLookAndDropsLoadsAndPositioning) {
  // Declarations are rewritten in one form: a space after the colon, "; " between them, comments
  // removed. The values keep their case.
  EXPECT_EQ(filter_style("color: Red; font-family: \"Gill Sans\"; /* c */ margin:0"),
            "color: Red; font-family: \"Gill Sans\"; margin: 0");
  EXPECT_EQ(filter_style("background: url(x); background-image:image-set(a 1x); width: expression(alert(1))"), "");
  // A rejected declaration does not end the list, so the colour after three of them is still kept.
  EXPECT_EQ(filter_style("behavior: url(x.htc); -moz-binding: url(x); position: fixed; color:blue"), "color: blue");
  // A comment separates tokens in CSS, so it becomes a space. Joining the halves would make "red"
  // out of a value that a browser reads as two words.
  EXPECT_EQ(filter_style("color: re/**/d; font-size: 12px"), "color: re d; font-size: 12px");
}

}  // namespace
}  // namespace pelio::text
