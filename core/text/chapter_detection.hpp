#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_span.hpp"

namespace pelio::text {

inline constexpr size_t kWordsPerSection = 3000;
inline constexpr size_t kChapterTitleUnits = 60;

struct Chapter {
  std::string title;  // UTF-8
  size_t pos = 0;     // UTF-16 offset at which the chapter begins
  size_t end = 0;     // UTF-16 offset at which its text ends
  // Set when the chapter's text is not simply text[pos, end) (word sections
  // join their words with single blanks).
  std::optional<std::string> text;
};

// Heading lines, left to right, without overlap. Each match begins at the
// start of a line and is one of:
//   "chapter" \s+ \w+ <rest of line>
//   "part" \s+ \w+ <rest of line>
//   "section" \s+ \d+ <rest of line>
//   \d+ "." \s+ [A-Z] followed by 3 to 60 characters of the line
//   [A-Z] followed by 4 to 40 of [A-Z] or white space, ending at a line end
// Keywords are lower case exactly; \s may run across line breaks.
std::vector<TextSpan> find_heading_matches(std::u16string_view text);

// One chapter per 3000 words, titled "Section N".
std::vector<Chapter> word_sections(std::u16string_view text, size_t words_per_section = kWordsPerSection);

// Chapters from heading lines when there are at least two, else word sections.
std::vector<Chapter> detect_chapters(std::u16string_view text);

}  // namespace pelio::text
