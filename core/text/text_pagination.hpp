#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "text/text_span.hpp"

namespace pelio::text {

inline constexpr size_t kWordsPerPage = 600;
inline constexpr size_t kBlocksPerPage = 8;

// Cuts a text into pages of `words_per_page` words, keeping every white
// space character: a page ends right after its last word, so the white
// space that follows starts the next page. A trailing page of white space
// only is dropped; a text without words is one page.
std::vector<TextSpan> paginate_words(std::u16string_view text, size_t words_per_page = kWordsPerPage);

// As paginate_words, but a page also ends at each of `breaks` (ascending
// offsets), so that each starts a page of its own; white space alone before
// a break joins the page that follows it.
std::vector<TextSpan> paginate_words_from(std::u16string_view text, const std::vector<size_t>& breaks,
                                          size_t words_per_page = kWordsPerPage);

// Groups consecutive top-level blocks (spans of an HTML text `length` units
// long) into pages of `blocks_per_page`; without blocks, one page holds it all.
std::vector<TextSpan> paginate_blocks(const std::vector<TextSpan>& blocks, size_t length,
                                      size_t blocks_per_page = kBlocksPerPage);

}  // namespace pelio::text
