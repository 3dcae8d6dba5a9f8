#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "storage/library_database.hpp"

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
  void put(const std::string& id, const std::string& text);  // replaces any text of that id
  void remove(const std::string& id);                        // nothing to remove is fine

  // Books containing every word of `query` (case and accents ignored), best
  // match first. The query is plain words, never index syntax: quotes,
  // operators and parentheses are searched as the text they are.
  std::vector<FullTextHit> search(const std::string& query, size_t limit = kDefaultSearchLimit);

 private:
  LibraryDatabase& database_;
};

// The longest start of valid UTF-8 `text` that takes at most `max_units`
// UTF-16 code units; a character needing two units is never cut in half.
std::string utf8_prefix_in_utf16_units(std::string text, size_t max_units);

// The FTS5 expression that matches every word of `query` as a literal:
// each white-space separated word becomes a quoted string. Empty when the
// query has no words.
std::string literal_match_expression(const std::string& query);

}  // namespace pelio::storage
