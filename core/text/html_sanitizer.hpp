#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelio::text {

struct HtmlHeading {
  int level = 1;     // 1..6
  std::string text;  // text content, as written
};

struct SanitizedHtml {
  std::string html;                  // the body's content, re-serialised
  // Text content of what was kept, in document order, with a line break
  // where a block (paragraph, heading, list item, cell, line break …)
  // begins or ends and the text has none.
  std::string text;
  std::optional<std::string> title;  // trimmed text of the first <title>, when not empty
  // Byte ranges in `html` of each top-level element, in order.
  std::vector<std::pair<size_t, size_t>> blocks;
  std::vector<HtmlHeading> headings;  // h1..h6 in document order
};

struct SanitizeOptions {
  // Maps an image source that is a path inside the document's own files to
  // a URL the page can load; nullopt (or no resolver) drops the source.
  std::function<std::optional<std::string>(std::string_view path)> resolve_image;
};

// The one gate between document HTML and the page. Parses with a real HTML
// parser (gumbo) and re-serialises only allow-listed elements and
// attributes. Text is never altered, only escaped. Removed: scripts, styles
// sheets, event handlers, forms and their controls, frames, objects and
// embeds, base, meta, link, and every URL other than http(s)/mailto/fragment
// links and inline data:image sources. Element ids and class names are
// renamed into the document's own namespace (fragment links and SVG paint
// references follow), so they cannot shadow or take on the page's own.
SanitizedHtml sanitize_html(std::string_view html, const SanitizeOptions& options = {});

// Whether an element of this (lower-case) name, opened and never closed,
// takes the rest of the document with it: the sanitiser removes it with
// its content, or the parser reads its content as raw text.
bool hides_following_content(std::string_view name);

// The text of a named or numeric character reference ("&ouml;" -> "ö"),
// decoded as a browser does; an unknown name stays as written.
std::string decode_character_reference(std::string_view reference);

}  // namespace pelio::text
