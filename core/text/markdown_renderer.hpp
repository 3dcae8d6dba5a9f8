#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace pelio::text {

struct RenderedMarkdown {
  std::string html;  // safe to show
  std::string text;  // text content of that HTML, line breaks between blocks kept
};

// GitHub-flavoured Markdown (tables, strike-through, autolinks, task lists)
// to HTML. Markup made from Markdown syntax is written safe by construction
// (text escaped, link and image URLs checked by the same policy as the
// sanitiser); when the source carries raw HTML, the whole result goes
// through the HTML sanitiser.
// Throws std::runtime_error when the HTML would pass `max_output_bytes`
// (reference links repeat their destination at every use, so a small source
// can ask for gigabytes).
inline constexpr size_t kMaxMarkdownOutputBytes = 64u << 20;
RenderedMarkdown render_markdown(std::string_view utf8, size_t max_output_bytes = kMaxMarkdownOutputBytes);

}  // namespace pelio::text
