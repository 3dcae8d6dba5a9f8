#include "text/html_escape.hpp"

#include <string>

namespace pelio::text {
namespace {

// The length of the UTF-8 sequence at `i` when it encodes a character the
// HTML parser would not read back as itself if written raw (controls, which
// it drops or replaces; CR, which becomes LF; noncharacters), else 0. As a
// numeric reference such a character survives another parse unchanged. C1
// controls that a reference would read as Windows-1252 are left as they are.
size_t unreadable_raw(std::string_view t, size_t i, unsigned& cp) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(t[i + k]); };
  const unsigned lead = at(0);
  if (lead < 0x20 || lead == 0x7F) {
    cp = lead;
    return lead == 0 || lead == '\t' || lead == '\n' || lead == '\f' ? 0 : 1;
  }
  if (lead == 0xC2 && i + 1 < t.size()) {
    cp = at(1);
    return cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D ? 2 : 0;
  }
  if (lead == 0xEF && i + 2 < t.size() &&
      ((at(1) == 0xB7 && at(2) >= 0x90 && at(2) <= 0xAF) || (at(1) == 0xBF && at(2) >= 0xBE && at(2) <= 0xBF))) {
    cp = 0xF000 | ((at(1) & 0x3Fu) << 6) | (at(2) & 0x3Fu);
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4 && i + 3 < t.size() && (at(1) & 0x0F) == 0x0F && at(2) == 0xBF &&
      (at(3) == 0xBE || at(3) == 0xBF)) {
    cp = ((lead & 0x07u) << 18) | ((at(1) & 0x3Fu) << 12) | 0xFFFEu | (at(3) & 1u);
    return 4;
  }
  return 0;
}

}  // namespace

void append_html_escaped(std::string& out, std::string_view text, bool in_attribute) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    std::string reference;
    size_t length = 1;
    switch (text[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = in_attribute ? "&quot;" : nullptr; break;
      default: {
        unsigned cp = 0;
        length = unreadable_raw(text, i, cp);
        if (length) {
          reference = "&#" + std::to_string(cp) + ";";
          entity = reference.c_str();
        }
      }
    }
    if (!entity) continue;
    out.append(text, start, i - start);
    out += entity;
    start = i + length;
    i += length - 1;
  }
  out.append(text, start, std::string_view::npos);
}

}  // namespace pelio::text
