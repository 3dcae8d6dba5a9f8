// Markdown to HTML: whatever it writes must be safe to show.
#include "fuzz_input.hpp"
#include "html_safety.hpp"
#include "text/markdown_renderer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto rendered = pelio::text::render_markdown(pelio::fuzz::as_text(data, size));
  if (auto unsafe = pelio::fuzz::unsafe_markup(rendered.html)) pelio::fuzz::fail(*unsafe, rendered.html);
  return 0;
}
