/*
 * Decodes the file's bytes, sanitises the resulting markup and moves title, HTML and text into the
 * book.
 */
#include "text/html_book.hpp"

#include "text/html_sanitizer.hpp"
#include "text/text_decoding.hpp"

namespace pelio::text {

HtmlBook load_html_book(std::string_view bytes) {
  SanitizedHtml clean = sanitize_html(decode_text_bytes(bytes));
  return {std::move(clean.title), std::move(clean.html), std::move(clean.text)};
}

}  // namespace pelio::text
