#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "storage/library_database.hpp"
#include "storage/sentence_search.hpp"

namespace pelio::storage {

// A book whose stored text matches a search: its library id and a short
// passage around the best match. `ranges` mark the matched words inside
// `snippet` as [start, length) pairs in UTF-16 code units.
struct FullTextHit {
  struct Range {
    size_t start;
    size_t length;
  };
  std::string id;
  std::string snippet;
  std::vector<Range> ranges;
};

// A book's sentences that hold a query. `length` is the UTF-16 length of
// the book's whole text (a text stored by an older version may be cut), the
// divisor that places a hit in the book. `page_offsets` are where the book's
// pages start in its text, when they are known.
struct BookSentenceHits {
  std::string id;
  size_t length = 0;
  std::vector<SentenceHit> hits;
  std::vector<size_t> page_offsets;
};

// Extracted book texts keyed by library id, with a full-text index. Texts
// outlive their library records (removing a book keeps its text).
class FullTextStore {
 public:
  static constexpr size_t kDefaultSearchLimit = 50;
  static constexpr size_t kMaxSearchLimit = 500;

  explicit FullTextStore(LibraryDatabase& database) : database_(database) {}

  std::optional<std::string> get(const std::string& id);
  // The first `max_units` UTF-16 code units of the text (JavaScript string
  // indices), never ending in half of a surrogate pair; only that start is
  // read out of the database.
  std::optional<std::string> head(const std::string& id, size_t max_units);
  // Replaces any text of that id. `full_length` is the UTF-16 length of the
  // whole text when `text` is a cut of it; by default the text's own length.
  // `page_offsets` (ascending UTF-16 offsets into `text`, empty when the
  // book has no such pages) are kept beside it. Storing the same text again
  // only rewrites the pages and the length: the text is not indexed anew.
  void put(const std::string& id, const std::string& text, std::optional<size_t> full_length = std::nullopt,
           const std::vector<size_t>& page_offsets = {});
  void remove(const std::string& id);                        // nothing to remove is fine

  // Books containing every word of `query` (case and accents ignored), best
  // match first. The query is plain words, never index syntax: quotes,
  // operators and parentheses are searched as the text they are.
  std::vector<FullTextHit> search(const std::string& query, size_t limit = kDefaultSearchLimit);

  // The sentences holding `query` (as a substring, case ignored) in each
  // book of `ids` that has a stored text, in the order of `ids`, at most
  // `per_book` per book; books without a hit are left out. The index picks
  // the candidate books; the sentence rule decides.
  std::vector<BookSentenceHits> sentence_search(const std::string& query, const std::vector<std::string>& ids,
                                                size_t per_book);

 private:
  LibraryDatabase& database_;
};

// The 1-based page holding UTF-16 offset `position`: the last page that
// starts at or before it (the first page when it starts later).
size_t page_of_position(const std::vector<size_t>& page_offsets, size_t position);

// The longest start of valid UTF-8 `text` that takes at most `max_units`
// UTF-16 code units; a character needing two units is never cut in half.
std::string utf8_prefix_in_utf16_units(std::string text, size_t max_units);

// The FTS5 expression that matches every word of `query` as a literal:
// each white-space separated word becomes a quoted string. Empty when the
// query has no words.
std::string literal_match_expression(const std::string& query);

// The FTS5 expression matching `query` as one literal phrase.
std::string literal_phrase_expression(const std::string& query);

}  // namespace pelio::storage
