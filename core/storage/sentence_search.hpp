#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelio::storage {

// One sentence of a book that contains a query. Positions and ranges count
// UTF-16 code units: `position` is where the trimmed sentence starts in the
// text, `ranges` mark each case-insensitive occurrence of the query inside it.
struct SentenceHit {
  struct Range {
    size_t start;
    size_t length;
  };
  std::u16string sentence;
  size_t position = 0;
  std::vector<Range> ranges;
};

inline constexpr size_t kMinSentenceLength = 20;
inline constexpr size_t kMinQueryLength = 2;

// The sentences of `text` (runs of at least 20 code units other than ".",
// "!" and "?", with the terminators that follow) whose lower-cased form holds
// the lower-cased query, in text order, at most `limit`. Lower-casing is the
// browser's String.prototype.toLowerCase. A query shorter than two code units
// finds nothing.
std::vector<SentenceHit> find_sentence_hits(std::u16string_view text, std::u16string_view query, size_t limit);

// The same search over valid UTF-8 text, with positions and ranges still in
// UTF-16 code units. A plain ASCII query converts only the sentences around
// its candidates, not the whole text.
std::vector<SentenceHit> find_sentence_hits_utf8(std::string_view text, std::u16string_view query, size_t limit);

}  // namespace pelio::storage
