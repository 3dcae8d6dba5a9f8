#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "text/text_span.hpp"

// The conventions of Project Gutenberg's plain text books: a header of
// "Key: value" lines, then the book between a "*** START OF …" line and an
// "*** END OF …" line, then the licence.
namespace pelio::text {

// The book itself: from the line after "*** START OF" to the start of the
// "*** END OF" line. Without those lines, the whole text.
TextSpan gutenberg_body(std::u16string_view text);

// The value of the header's "Title:" line, trimmed, with its indented
// continuation lines joined by blanks; looked for in the header only (before
// the book starts, or in the first 200 lines of a text without the marker).
std::optional<std::string> title_from_header(std::u16string_view text);

}  // namespace pelio::text
