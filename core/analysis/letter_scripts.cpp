/*
 * Decides whether a text is written mainly outside the Latin script by tallying its letters in two
 * counters, one code point at a time.
 */
#include "analysis/letter_scripts.hpp"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <cstddef>

namespace pelio::analysis {

bool mostlyNonLatin(std::u16string_view text) {
  size_t latin = 0;
  size_t other = 0;
  const auto length = static_cast<int64_t>(text.size());
  for (int64_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(text.data(), i, length, c);
    if (c < 0x80) {
      // Setting bit 0x20 folds A-Z onto a-z.
      if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ++latin;
      continue;
    }
    if (!u_isalpha(c)) continue;
    UErrorCode status = U_ZERO_ERROR;
    if (uscript_getScript(c, &status) == USCRIPT_LATIN) ++latin;
    else ++other;
  }
  // Ties and letterless texts give false.
  return other > latin;
}

}  // namespace pelio::analysis
