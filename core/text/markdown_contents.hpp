#pragma once
#include <string_view>
#include <vector>

#include "text/chapter_detection.hpp"
#include "text/markdown_renderer.hpp"

namespace pelio::text {

// A Markdown document's chapters are its headings: each runs from its
// heading to the next one (UTF-16 offsets in `text`, the rendered text). A
// heading whose text cannot be found in order (made of raw HTML only)
// starts no chapter.
std::vector<Chapter> markdown_chapters(std::string_view text, const std::vector<MarkdownHeading>& headings);

}  // namespace pelio::text
