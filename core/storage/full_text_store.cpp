/*
 * Stores book texts in SQLite and searches them in two ways. The word search turns the query into
 * quoted FTS5 strings, lets the index rank the books, and converts the marked snippets into plain
 * text with ranges. The sentence search uses a trigram index, when the query is long enough, to
 * find candidates, then reads each wanted text and looks for the sentences itself. Positions and
 * lengths are counted in UTF-16 units although the texts are UTF-8. Database work runs inside
 * with_connection, so one operation holds the connection from its first statement to its last.
 */
#include "storage/full_text_store.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "storage/database_text.hpp"
#include "util/utf.hpp"

namespace pelio::storage {
namespace {

// Noncharacters U+FDD0 and U+FDD1 mark the matched words in a snippet: they
// are reserved for internal use and never stand for text.
constexpr std::string_view kOpenMark = "\xEF\xB7\x90";
constexpr std::string_view kCloseMark = "\xEF\xB7\x91";
constexpr int kSnippetTokens = 24;

// Compares ASCII bytes only, so no byte of a multi-byte UTF-8 character can split a word; a
// no-break space stays part of its word.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Copies the text without its marks and notes where they stood. With [ and ] for the marks, "a
// [cat]" gives the snippet "a cat" and the range start 2, length 3.
FullTextHit hit_from_marked(std::string id, std::string_view marked) {
  FullTextHit hit{std::move(id), {}, {}};
  size_t utf16_pos = 0;
  constexpr size_t kNotOpen = static_cast<size_t>(-1);
  size_t open_at = kNotOpen;
  while (!marked.empty()) {
    if (marked.starts_with(kOpenMark)) {
      open_at = utf16_pos;
      marked.remove_prefix(kOpenMark.size());
    } else if (marked.starts_with(kCloseMark)) {
      // A closing mark without an open one adds no range, and an opening mark that is never closed
      // is dropped.
      if (open_at != kNotOpen) hit.ranges.push_back({open_at, utf16_pos - open_at});
      open_at = kNotOpen;
      marked.remove_prefix(kCloseMark.size());
    } else {
      // No mark stands at the front here, so at least one byte is taken and the loop moves on.
      // When no mark is left, both searches give npos and the rest is taken whole.
      const size_t next = std::min(marked.find(kOpenMark), marked.find(kCloseMark));
      const auto plain = marked.substr(0, next);
      hit.snippet += plain;
      utf16_pos += util::utf16_length(plain);
      marked.remove_prefix(plain.size());
    }
  }
  return hit;
}

}  // namespace

// Walks whole characters and stops before the one that would pass the limit. For "a😀b", a limit of
// 2 gives "a", since the emoji needs two units, and a limit of 3 gives "a😀".
std::string utf8_prefix_in_utf16_units(std::string text, size_t max_units) {
  size_t units = 0;
  size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte alone tells the sequence length, which is why the text must be valid UTF-8.
    // Four-byte characters are those above U+FFFF, stored as a surrogate pair in UTF-16.
    const size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const size_t width = bytes == 4 ? 2 : 1;
    if (units + width > max_units) break;
    units += width;
    at += bytes;
  }
  // A sequence cut short at the end could carry `at` past the text, and resize would then lengthen
  // it with NULs.
  text.resize(std::min(at, text.size()));
  return text;
}

// The query `say "hi` becomes `"say" """hi"`. FTS5 reads strings set side by side as an implicit
// AND, so each word must occur, in any order.
std::string literal_match_expression(const std::string& query) {
  std::string expression;
  size_t i = 0;
  while (i < query.size()) {
    while (i < query.size() && is_space(query[i])) ++i;
    if (i == query.size()) break;
    std::string word;
    while (i < query.size() && !is_space(query[i])) {
      if (query[i] == '"') word += '"';  // a quote inside an FTS5 string is doubled
      if (query[i] != '\0') word += query[i];  // FTS5 would end its string there
      ++i;
    }
    // A word made of NUL characters alone leaves nothing to quote.
    if (word.empty()) continue;
    if (!expression.empty()) expression += ' ';
    expression += '"' + word + '"';
  }
  return expression;
}

// White space stays inside the one string, unlike in literal_match_expression: `a "b` becomes `"a
// ""b"`.
std::string literal_phrase_expression(const std::string& query) {
  std::string expression = "\"";
  for (const char c : query) {
    if (c == '\0') continue;  // FTS5 would end its string there
    if (c == '"') expression += '"';
    expression += c;
  }
  return expression + '"';
}

std::optional<std::string> FullTextStore::get(const std::string& id) {
  return database_.with_connection([&](Connection& db) -> std::optional<std::string> {
    auto query = db.prepare("SELECT text FROM full_texts WHERE id = ?");
    query.bind(1, std::string_view(id));
    if (!query.step()) return std::nullopt;
    return database_text(query.column_text(0));
  });
}

std::optional<std::string> FullTextStore::head(const std::string& id, size_t max_units) {
  return database_.with_connection([&](Connection& db) -> std::optional<std::string> {
    // substr counts code points, each one or two UTF-16 units, so this many
    // always holds the units asked for.
    auto query = db.prepare("SELECT substr(text, 1, ?) FROM full_texts WHERE id = ?");
    query.bind(1, static_cast<int64_t>(max_units)).bind(2, std::string_view(id));
    if (!query.step()) return std::nullopt;
    // The rows can hold up to twice the units asked for: with a limit of 5, five emoji come back
    // as 10 units and are cut to two emoji.
    return utf8_prefix_in_utf16_units(database_text(query.column_text(0)), max_units);
  });
}

namespace {

// Page offsets as stored: a JSON list, or nothing for a book without pages.
std::optional<std::string> offsets_to_column(const std::vector<size_t>& offsets) {
  // Stored as NULL, which offsets_from_column reads back as an empty list.
  if (offsets.empty()) return std::nullopt;
  return nlohmann::json(offsets).dump();
}

// A stored list that is not ascending whole numbers places nothing.
std::vector<size_t> offsets_from_column(const std::optional<std::string>& column) {
  if (!column) return {};
  // With exceptions turned off, bad JSON gives a discarded value, which fails the array test
  // below.
  const auto list = nlohmann::json::parse(*column, nullptr, false);
  if (!list.is_array()) return {};
  std::vector<size_t> offsets;
  offsets.reserve(list.size());
  for (const auto& item : list) {
    // One bad entry rejects the whole list, since a page number is a position in it and skipping
    // an entry would shift the later pages. A fraction such as 3.0 is refused too.
    if (!item.is_number_integer() || item.get<int64_t>() < 0) return {};
    offsets.push_back(item.get<size_t>());
  }
  // Equal neighbours count as sorted, so pages without text of their own are accepted.
  return std::ranges::is_sorted(offsets) ? offsets : std::vector<size_t>{};
}

void bind_optional(Statement& statement, int index, const std::optional<std::string>& value) {
  if (value) {
    statement.bind(index, std::string_view(*value));
  } else {
    statement.bind_null(index);
  }
}

}  // namespace

size_t page_of_position(const std::vector<size_t>& page_offsets, size_t position) {
  // The count of offsets at or before the position is the page number. With {0, 100, 250},
  // position 99 gives 1 and position 100 gives 2. An empty list gives 0, raised to page 1. The
  // list must be ascending for the binary search.
  const auto after = std::ranges::upper_bound(page_offsets, position);
  return std::max<size_t>(1, static_cast<size_t>(after - page_offsets.begin()));
}

void FullTextStore::put(const std::string& id, const std::string& text, std::optional<size_t> full_length,
                        const std::vector<size_t>& page_offsets) {
  const size_t own_length = util::utf16_length(text);
  // A given length shorter than the text is raised to the text's own: 500 units stored with a full
  // length of 300 are recorded as 500.
  const auto length = static_cast<int64_t>(std::max(own_length, full_length.value_or(own_length)));
  const auto offsets = offsets_to_column(page_offsets);
  database_.with_connection([&](Connection& db) {
    // A book opened again brings the text already stored: comparing it costs
    // one read, indexing it again would cost far more.
    auto same_text = db.prepare("UPDATE full_texts SET full_length = ?, page_offsets = ? WHERE id = ? AND text = ?");
    same_text.bind(1, length);
    bind_optional(same_text, 2, offsets);
    same_text.bind(3, std::string_view(id)).bind(4, std::string_view(text)).run();
    // SQLite counts the rows matched, even when the new values equal the old ones. Zero therefore
    // means that the id is new or its text differs. The count belongs to the latest write on the
    // connection, so it must be read before another one runs.
    if (sqlite3_changes(db.handle()) > 0) return;
    // DO UPDATE changes the row in place, so it keeps the rowid by which both searches join the
    // index to the text.
    auto upsert = db.prepare(
        "INSERT INTO full_texts (id, text, full_length, page_offsets) VALUES (?, ?, ?, ?) "
        "ON CONFLICT(id) DO UPDATE SET text = excluded.text, full_length = excluded.full_length, "
        "page_offsets = excluded.page_offsets");
    upsert.bind(1, std::string_view(id)).bind(2, std::string_view(text)).bind(3, length);
    bind_optional(upsert, 4, offsets);
    upsert.run();
  });
}

void FullTextStore::remove(const std::string& id) {
  database_.with_connection([&](Connection& db) {
    db.prepare("DELETE FROM full_texts WHERE id = ?").bind(1, std::string_view(id)).run();
  });
}

std::vector<FullTextHit> FullTextStore::search(const std::string& query, size_t limit) {
  const std::string expression = literal_match_expression(query);
  // A query of white space alone has no expression to match, so the database is not opened for it.
  if (expression.empty() || limit == 0) return {};
  limit = std::min(limit, kMaxSearchLimit);
  return database_.with_connection([&](Connection& db) {
    // The rank is lower for a better match, so plain ascending order puts the best book first.
    auto select = db.prepare(
        "SELECT f.id, snippet(full_texts_fts, 0, ?, ?, '…', ?) FROM full_texts_fts "
        "JOIN full_texts AS f ON f.rowid = full_texts_fts.rowid "
        "WHERE full_texts_fts MATCH ? ORDER BY rank LIMIT ?");
    select.bind(1, kOpenMark).bind(2, kCloseMark).bind(3, int64_t{kSnippetTokens});
    select.bind(4, std::string_view(expression)).bind(5, static_cast<int64_t>(limit));
    std::vector<FullTextHit> hits;
    while (select.step()) {
      // The snippet is made valid before its marks are parsed, so the ranges count units in the
      // same text that is returned.
      hits.push_back(hit_from_marked(select.column_text(0), database_text(select.column_text(1))));
    }
    return hits;
  });
}

namespace {

// Trigrams index runs of three characters; a shorter query cannot use the
// index and every wanted text is read instead.
bool can_use_trigrams(std::string_view query) {
  size_t code_points = 0;
  for (const char c : query) {
    // Counts the bytes that are not UTF-8 continuation bytes, which gives code points: "né" has
    // three bytes but two characters and cannot use the index.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++code_points;
  }
  return code_points >= 3;
}

}  // namespace

std::vector<BookSentenceHits> FullTextStore::sentence_search(const std::string& typed,
                                                             const std::vector<std::string>& ids, size_t per_book) {
  std::string query = typed;
  std::erase(query, '\0');  // never part of a stored text
  const std::u16string query16 = util::utf8_to_utf16(query);
  // The minimum is measured in UTF-16 units, while the trigram test below counts code points.
  if (query16.size() < kMinQueryLength || ids.empty() || per_book == 0) return {};
  std::unordered_map<std::string, size_t> order;
  // emplace keeps the first position of an id given twice, so the book appears once, at its
  // earliest place.
  for (size_t i = 0; i < ids.size(); ++i) order.emplace(ids[i], i);

  // Rows arrive in the database's order; the number beside each book is its place in `ids`, used
  // for the sort at the end.
  std::vector<std::pair<size_t, BookSentenceHits>> found;
  database_.with_connection([&](Connection& db) {
    const bool indexed = can_use_trigrams(query);
    // Only the ids come with the rows: the text, and the length stored after
    // it, are read for the wanted books alone, the text into one buffer.
    auto select = db.prepare(indexed ? "SELECT f.rowid, f.id FROM full_texts_tri "
                                       "JOIN full_texts AS f ON f.rowid = full_texts_tri.rowid "
                                       "WHERE full_texts_tri MATCH ?"
                                     : "SELECT rowid, id FROM full_texts");
    // The query goes in as one phrase, spaces included, because a substring is wanted and not
    // separate words.
    if (indexed) select.bind(1, literal_phrase_expression(query));
    ColumnReader texts(db, "full_texts", "text");
    auto stored_length = db.prepare("SELECT full_length, page_offsets FROM full_texts WHERE rowid = ?");
    while (select.step()) {
      const auto wanted = order.find(select.column_text(1));
      if (wanted == order.end()) continue;
      const int64_t rowid = select.column_int(0);
      // Owns the text when it had to be repaired. It must live as long as `text`, which then
      // points into it and is still needed for the length below.
      std::string repaired;
      std::string_view text = texts.read(rowid);
      if (!util::is_valid_utf8(text)) text = repaired = util::sanitize_utf8(text);
      auto hits = find_sentence_hits_utf8(text, query16, per_book);
      // The index only proposes books; one without a sentence that passes the search is left out.
      if (hits.empty()) continue;
      // Every write stores the length; texts older than that column are counted.
      stored_length.reset();
      stored_length.bind(1, rowid).step();
      const int64_t length = stored_length.column_int(0);
      // A missing length reads as 0 and is replaced by a count of the stored text. Page offsets
      // that cannot be used come back empty, and the book's hits are still returned.
      found.push_back({wanted->second, BookSentenceHits{wanted->first,
                                                        length > 0 ? static_cast<size_t>(length) : util::utf16_length(text),
                                                        std::move(hits), offsets_from_column(stored_length.column_optional_text(1))}});
    }
  });
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<BookSentenceHits> books;
  books.reserve(found.size());
  for (auto& entry : found) books.push_back(std::move(entry.second));
  return books;
}

}  // namespace pelio::storage
