#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelio::text {

struct MarkdownHeading {
  int level = 1;     // 1..6
  std::string text;  // text content
  std::string id;    // the heading element's id (in the document's namespace)
};

struct RenderedMarkdown {
  std::string html;  // safe to show
  std::string text;  // text content of that HTML, line breaks between blocks kept
  std::vector<MarkdownHeading> headings;  // the Markdown headings, in order
};

// Maps the source of an image next to the document (a relative path, as
// written) to a URL the page can load, or nullopt when it may not be shown.
using MarkdownImageResolver = std::function<std::optional<std::string>(std::string_view source)>;

// GitHub-flavoured Markdown (tables, strike-through, autolinks, task lists,
// footnotes) to HTML, parsed by cmark-gfm. Markup made from Markdown syntax
// is written safe by construction (text escaped, link and image URLs
// checked by the same policy as the sanitiser); when the source carries raw
// HTML, the whole result goes through the HTML sanitiser. Headings get the
// anchors GitHub gives them. Images next to the document are shown when
// `resolve_image` gives them a URL, else their description stands in.
// Throws std::runtime_error when the HTML would pass `max_output_bytes`
// (reference links repeat their destination at every use, so a small source
// can ask for gigabytes).
inline constexpr size_t kMaxMarkdownOutputBytes = 64u << 20;
RenderedMarkdown render_markdown(std::string_view utf8, size_t max_output_bytes = kMaxMarkdownOutputBytes,
                                 const MarkdownImageResolver& resolve_image = {});

}  // namespace pelio::text
