/*
 * Trims and shortens UTF-16 views without copying, so a result lasts only as long as its input.
 */
#include "text/js_text.hpp"

namespace pelio::text {

std::u16string_view trim_js(std::u16string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && is_js_space(text[begin])) ++begin;
  while (end > begin && is_js_space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::u16string_view cut_units(std::u16string_view text, size_t max_units) {
  if (text.size() <= max_units) return text;
  size_t n = max_units;
  // A high surrogate left last has lost its partner.
  if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  return text.substr(0, n);
}

}  // namespace pelio::text
