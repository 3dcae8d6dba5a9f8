// Plain text layout (title, chapters from heading lines, pages): pages must
// tile the text in order, and every chapter must lie inside it.
#include <string>

#include "fuzz_input.hpp"
#include "text/plain_text_layout.hpp"
#include "text/text_decoding.hpp"
#include "util/utf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelio;
  const std::u16string text = util::utf8_to_utf16(text::decode_text_bytes(fuzz::as_text(data, size)));
  const text::PlainTextLayout layout = text::layout_plain_text(text);
  if (layout.pages.empty()) fuzz::fail("no page");
  size_t at = 0;
  for (const text::TextSpan& page : layout.pages) {
    if (page.start != at || page.end < page.start) fuzz::fail("pages do not tile the text");
    at = page.end;
  }
  if (at != text.size()) fuzz::fail("pages stop before the end of the text");
  size_t previous = 0;
  for (const text::Chapter& chapter : layout.chapters) {
    if (chapter.pos < previous || chapter.end < chapter.pos || chapter.end > text.size())
      fuzz::fail("chapter out of order or outside the text", chapter.title);
    previous = chapter.pos;
  }
  if (layout.title && !util::is_valid_utf8(*layout.title)) fuzz::fail("title is not UTF-8", *layout.title);
  return 0;
}
