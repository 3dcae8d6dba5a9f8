/*
 * Compares names by walking both at once, taking whole digit runs where both sides have a digit
 * and single characters otherwise. The first difference decides; with none, the name with text
 * left over comes later.
 */
#include "comic/natural_sort.hpp"

#include <cctype>

namespace pelio::comic {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Moves the caller's position past the run, which is how compare_natural advances over numbers.
std::string_view digit_run(std::string_view text, size_t& at) {
  const size_t start = at;
  while (at < text.size() && is_digit(text[at])) ++at;
  return text.substr(start, at - start);
}

// -1, 0 or 1 comparing two digit runs by value (leading zeros ignored).
int compare_numbers(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
  while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
  // With leading zeros gone, the longer run is the larger number: "10" beats "2" by length.
  // Nothing is converted, so long runs cannot overflow.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int compare_natural(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      if (const int order = compare_numbers(digit_run(a, i), digit_run(b, j))) return order;
      continue;
    }
    const int x = std::tolower(static_cast<unsigned char>(a[i++]));
    const int y = std::tolower(static_cast<unsigned char>(b[j++]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

bool natural_less(std::string_view a, std::string_view b) {
  const int order = compare_natural(a, b);
  // "page007" and "page7" compare equal above; byte order then puts "page007" first.
  return order != 0 ? order < 0 : a < b;
}

}  // namespace pelio::comic
