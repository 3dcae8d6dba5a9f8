/*
 * Turns heading text into an anchor, then numbers it against the anchors the same object has
 * already handed out, so no two results match.
 */
#include "text/heading_ids.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "util/utf.hpp"

namespace pelio::text {
namespace {

bool kept_in_anchor(UChar32 c) {
  if (c == '-' || c == '_') return true;
  const int32_t category = U_GET_GC_MASK(c);
  return (category & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

std::string slug(std::string_view text) {
  std::string out;
  int32_t i = 0;
  const auto size = static_cast<int32_t>(text.size());
  while (i < size) {
    UChar32 c;
    U8_NEXT(text.data(), i, size, c);
    // U8_NEXT has already moved past the ill-formed bytes it reports as negative.
    if (c < 0) continue;
    if (c == ' ') out += '-';
    else if (kept_in_anchor(c)) util::append_utf8(out, static_cast<char32_t>(u_tolower(c)));
  }
  return out;
}

}  // namespace

std::string HeadingIds::next(std::string_view heading_text) {
  std::string id = slug(heading_text);
  auto [known, fresh] = uses_.try_emplace(id, 0);
  if (fresh) return id;
  // "a" twice and then a heading "a-1": the third must not repeat the second.
  while (true) {
    // Headings "a", "a", "a-1" give "a", "a-1", "a-1-1". Inserting into a std::map leaves `known`
    // valid, so its counter carries on.
    std::string candidate = id + "-" + std::to_string(++known->second);
    if (uses_.try_emplace(candidate, 0).second) return candidate;
  }
}

}  // namespace pelio::text
