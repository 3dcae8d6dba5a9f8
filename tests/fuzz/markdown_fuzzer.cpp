// Markdown to HTML: whatever it writes must be safe to show.
#include <stdexcept>

#include "fuzz_input.hpp"
#include "html_safety.hpp"
#include "text/markdown_renderer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const auto rendered = pelio::text::render_markdown(pelio::fuzz::as_text(data, size));
    if (auto unsafe = pelio::fuzz::unsafe_markup(rendered.html)) pelio::fuzz::fail(*unsafe, rendered.html);
  } catch (const std::runtime_error&) {
    // Refused with a message (too large, nested too deep): a handled outcome.
  }
  return 0;
}
