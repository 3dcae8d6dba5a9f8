/*
 * Cuts a text into spans by word count or by block count, with at least one span even for empty
 * input. The variant with breaks runs the plain word cutter on each stretch between breaks and
 * shifts the spans back to offsets of the whole text.
 */
#include "text/text_pagination.hpp"

#include <algorithm>

#include "text/js_text.hpp"

namespace pelio::text {

std::vector<TextSpan> paginate_words(std::u16string_view text, size_t words_per_page) {
  std::vector<TextSpan> pages;
  size_t page_start = 0;
  size_t words = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (is_js_space(text[i])) {
      ++i;
      continue;
    }
    while (i < text.size() && !is_js_space(text[i])) ++i;
    if (++words == words_per_page) {
      // With two words per page, "a b c" gives [0, 3) here and [3, 5) after the loop.
      pages.push_back({page_start, i});
      page_start = i;
      words = 0;
    }
  }
  if (words > 0) pages.push_back({page_start, text.size()});
  if (pages.empty()) pages.push_back({0, text.size()});
  return pages;
}

std::vector<TextSpan> paginate_words_from(std::u16string_view text, const std::vector<size_t>& breaks,
                                          size_t words_per_page) {
  std::vector<TextSpan> pages;
  size_t start = 0;
  const auto cut_at = [&](size_t cut) {
    // Breaks at 0, repeated ones and those past the end are ignored.
    if (cut <= start || cut > text.size()) return;
    const std::u16string_view part = text.substr(start, cut - start);
    if (std::all_of(part.begin(), part.end(), is_js_space)) return;  // white space joins what follows
    for (const TextSpan& page : paginate_words(part, words_per_page)) pages.push_back({start + page.start, start + page.end});
    start = cut;
  };
  for (size_t cut : breaks) cut_at(cut);
  cut_at(text.size());
  if (pages.empty()) return {{0, text.size()}};
  // White space after the last break that got no page of its own is joined to the last page.
  pages.back().end = text.size();
  return pages;
}

std::vector<TextSpan> paginate_blocks(const std::vector<TextSpan>& blocks, size_t length, size_t blocks_per_page) {
  if (blocks.empty()) return {{0, length}};
  std::vector<TextSpan> pages;
  for (size_t i = 0; i < blocks.size(); i += blocks_per_page) {
    // Ten blocks at eight per page give blocks 0 to 7, then 8 to 9.
    const size_t last = std::min(i + blocks_per_page, blocks.size()) - 1;
    pages.push_back({blocks[i].start, blocks[last].end});
  }
  return pages;
}

}  // namespace pelio::text
