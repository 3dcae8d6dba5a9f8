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

// Heading lines, left to right. A heading is a whole line that begins the
// text or follows a blank line, and is one of:
//   "chapter" blanks \w+ <rest of line>
//   "part" blanks \w+ <rest of line>
//   "section" blanks \d+ <rest of line>
//   \d+ "." blanks [A-Z] followed by 3 to 60 characters, then the line end
//   [A-Z] followed by 4 to 40 of [A-Z0-9 . , ' - :] or blanks, then the line end
// Keywords match in any case. Blanks never run across a line break.
std::vector<TextSpan> find_heading_matches(std::u16string_view text);

// One chapter per 3000 words, titled "Section N".
std::vector<Chapter> word_sections(std::u16string_view text, size_t words_per_section = kWordsPerSection);

// Chapters from heading lines, when there are at least two. Only headings
// of the book itself count (inside a Project Gutenberg text's start and end
// lines); a heading of the book's own contents list (a few words, named
// again later) starts no chapter; headings with only white space between
// them start one chapter together, named by its chapter, part or section
// heading. Each chapter runs to the next (the last to the end of the book).
// Empty when fewer than two headings are found.
std::vector<Chapter> heading_chapters(std::u16string_view text);

// Heading chapters, else word sections.
std::vector<Chapter> detect_chapters(std::u16string_view text);

}  // namespace pelio::text
