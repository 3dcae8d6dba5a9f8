#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelio::text {

struct HtmlBook {
  std::optional<std::string> title;  // the document's <title>, trimmed, when not empty
  std::string html;                  // the body's content, sanitised
  std::string text;                  // text content of the body (of what is shown)
};

// An HTML book from its file bytes (UTF-8; a byte-order mark is honoured).
HtmlBook load_html_book(std::string_view bytes);

}  // namespace pelio::text
