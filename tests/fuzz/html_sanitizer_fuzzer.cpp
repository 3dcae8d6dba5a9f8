// The HTML sanitiser: what it writes is safe to show, and sanitising its
// own output changes nothing.
#include "fuzz_input.hpp"
#include "html_safety.hpp"
#include "text/html_sanitizer.hpp"
#include "util/html_nesting.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using pelio::text::sanitize_html;
  const auto input = pelio::fuzz::as_text(data, size);
  if (pelio::util::html_nesting_exceeds(input)) return 0;  // refused with a message
  const auto once = sanitize_html(input);
  if (auto unsafe = pelio::fuzz::unsafe_markup(once.html)) pelio::fuzz::fail(*unsafe, once.html);
  const auto twice = sanitize_html(once.html);
  if (twice.html != once.html) pelio::fuzz::fail("sanitising the output changed it", once.html + "\n=>\n" + twice.html);

  // Image sources resolved into book URLs must stay inside their attribute.
  pelio::text::SanitizeOptions options;
  options.resolve_image = [](std::string_view path) { return "pelio://book/" + std::string(path); };
  const auto resolved = sanitize_html(input, options);
  if (auto unsafe = pelio::fuzz::unsafe_markup(resolved.html)) pelio::fuzz::fail(*unsafe, resolved.html);
  return 0;
}
