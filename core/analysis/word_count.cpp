#include "analysis/word_count.hpp"

#include <unicode/ubrk.h>

#include <climits>
#include <memory>
#include <stdexcept>

#include "analysis/tokenizer.hpp"

namespace pelio::analysis {
namespace {

struct BreakIteratorCloser {
  void operator()(UBreakIterator* it) const { ubrk_close(it); }
};
using BreakIterator = std::unique_ptr<UBreakIterator, BreakIteratorCloser>;

BreakIterator wordBreaks(std::u16string_view text) {
  static_assert(sizeof(UChar) == sizeof(char16_t));
  UErrorCode status = U_ZERO_ERROR;
  BreakIterator it(ubrk_open(UBRK_WORD, "", reinterpret_cast<const UChar*>(text.data()),
                             static_cast<int32_t>(text.size()), &status));
  if (U_FAILURE(status)) throw std::runtime_error(std::string("Word breaking failed: ") + u_errorName(status));
  return it;
}

bool isAscii(std::u16string_view text) {
  for (char16_t c : text)
    if (c >= 0x80) return false;
  return true;
}

// A segment the break iterator calls a word of letters, kana or ideographs
// (not a number, space or punctuation).
bool isWordStatus(int32_t status) { return status >= UBRK_WORD_LETTER && status < UBRK_WORD_IDEO_LIMIT; }

// Counts one piece of at most INT32_MAX code units.
size_t countPiece(std::u16string_view text) {
  if (isAscii(text)) return countTokens(text);
  const BreakIterator it = wordBreaks(text);
  size_t words = 0;
  size_t asciiStart = 0;  // start of the current run of ASCII-only segments
  int32_t start = ubrk_first(it.get());
  for (int32_t end = ubrk_next(it.get()); end != UBRK_DONE; start = end, end = ubrk_next(it.get())) {
    const auto segment = text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
    if (isAscii(segment)) continue;
    words += countTokens(text.substr(asciiStart, static_cast<size_t>(start) - asciiStart));
    if (isWordStatus(ubrk_getRuleStatus(it.get()))) ++words;
    asciiStart = static_cast<size_t>(end);
  }
  return words + countTokens(text.substr(asciiStart));
}

// Texts beyond what ICU can index are counted in pieces cut after a line break.
constexpr size_t kMaxPiece = INT32_MAX / 2;

}  // namespace

size_t countWords(std::u16string_view text) {
  size_t words = 0;
  while (text.size() > kMaxPiece) {
    size_t cut = text.rfind(u'\n', kMaxPiece);
    cut = (cut == std::u16string_view::npos || cut == 0) ? kMaxPiece : cut + 1;
    words += countPiece(text.substr(0, cut));
    text.remove_prefix(cut);
  }
  return words + countPiece(text);
}

}  // namespace pelio::analysis
