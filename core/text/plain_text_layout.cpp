/*
 * Works out a plain text's title, chapters and pages, with chapters taken from headings where
 * there are some and from word counts otherwise.
 */
#include "text/plain_text_layout.hpp"

#include "text/gutenberg_text.hpp"
#include "text/js_text.hpp"
#include "text/text_pagination.hpp"
#include "util/utf.hpp"

namespace pelio::text {

std::optional<std::string> title_from_first_line(std::u16string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && !is_line_terminator(text[end])) ++end;
    const std::u16string_view line = trim_js(text.substr(start, end - start));
    if (!line.empty()) {
      // Only the first non-blank line is judged: if it fails, later lines are not tried. Length
      // counts UTF-16 units after trimming, so "  Moby Dick  " passes with 9.
      if (line.size() > 2 && line.size() < 100 && line.back() != u'.') return util::utf16_to_utf8(line);
      return std::nullopt;
    }
    start = end + 1;
  }
  return std::nullopt;
}

PlainTextLayout layout_plain_text(std::u16string_view text) {
  PlainTextLayout layout;
  layout.title = title_from_header(text);
  if (!layout.title) layout.title = title_from_first_line(text);
  layout.chapters = heading_chapters(text);
  if (layout.chapters.empty()) {
    layout.chapters = word_sections(text);
    layout.pages = paginate_words(text);
    return layout;
  }
  // Each chapter opens a page with its heading on top; so does what follows the book.
  std::vector<size_t> breaks;
  for (const Chapter& chapter : layout.chapters) breaks.push_back(chapter.pos);
  // The list is not empty here, so back() is valid. This last break keeps text after the final
  // chapter off that chapter's last page.
  breaks.push_back(layout.chapters.back().end);
  layout.pages = paginate_words_from(text, breaks);
  return layout;
}

}  // namespace pelio::text
