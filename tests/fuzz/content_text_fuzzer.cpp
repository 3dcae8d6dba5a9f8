// The text of one content document, read as XHTML, HTML or SVG.
#include "epub/content_text.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  using pelio::epub::MarkupKind;
  constexpr MarkupKind kinds[] = {MarkupKind::Xml, MarkupKind::Html, MarkupKind::Svg};
  (void)pelio::epub::body_text(pelio::fuzz::as_text(data + 1, size - 1), kinds[data[0] % 3]);
  return 0;
}
