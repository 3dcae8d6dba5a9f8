#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pelio::mobi {

// Windows-1252 bytes as UTF-8 (0x80-0x9F are the code page's punctuation;
// its five unassigned bytes keep their C1 values).
std::string windows_1252_to_utf8(std::string_view bytes);

// The book's bytes as UTF-8: code page 65001 is UTF-8 (invalid sequences
// become U+FFFD), anything else Windows-1252.
std::string decode_book_text(std::string_view bytes, uint32_t encoding);

// Whether decoded book text is markup ("<html", "<HTML" or "<body" in it).
bool looks_like_html(std::string_view text);

// The readable text of book HTML: the body's text nodes in order, white
// space collapsed as a browser would, with a line break at every block
// boundary (a blank line between paragraphs and headings, a single one at
// <br>, list items and table rows, a tab between table cells). Scripts,
// styles and the head are left out.
std::string html_to_text(std::string_view html);

}  // namespace pelio::mobi
