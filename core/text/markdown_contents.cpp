#include "text/markdown_contents.hpp"

#include "util/utf.hpp"

namespace pelio::text {

std::vector<Chapter> markdown_chapters(std::string_view text, const std::vector<MarkdownHeading>& headings) {
  std::vector<Chapter> chapters;
  size_t from = 0;        // byte offset where the search for the next heading starts
  size_t from_utf16 = 0;  // the same place in UTF-16 code units
  for (const MarkdownHeading& heading : headings) {
    if (heading.text.empty()) continue;
    const size_t at = text.find(heading.text, from);
    if (at == std::string_view::npos) continue;
    const size_t pos = from_utf16 + util::utf16_length(text.substr(from, at - from));
    if (!chapters.empty()) chapters.back().end = pos;
    chapters.push_back({heading.text, pos, 0, std::nullopt});
    from = at + heading.text.size();
    from_utf16 = pos + util::utf16_length(heading.text);
  }
  if (!chapters.empty()) chapters.back().end = from_utf16 + util::utf16_length(text.substr(from));
  return chapters;
}

}  // namespace pelio::text
