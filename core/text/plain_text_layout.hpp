#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/chapter_detection.hpp"
#include "text/text_span.hpp"

namespace pelio::text {

// Everything a plain text needs before its first page can be shown.
struct PlainTextLayout {
  std::optional<std::string> title;  // from a "Title:" header line, else the first line when it looks like one
  std::vector<Chapter> chapters;
  std::vector<TextSpan> pages;       // 600-word pages; a heading chapter starts a new one
};

// The first non-blank line, trimmed, when it is 3 to 99 characters long and
// does not end with a full stop.
std::optional<std::string> title_from_first_line(std::u16string_view text);

PlainTextLayout layout_plain_text(std::u16string_view text);

}  // namespace pelio::text
