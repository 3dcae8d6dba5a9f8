#include "storage/sentence_search.hpp"

#include <algorithm>
#include <optional>

#include "analysis/js_string.hpp"

namespace pelio::storage {
namespace {

namespace js = analysis::js;

bool is_terminator(char16_t c) { return c == u'.' || c == u'!' || c == u'?'; }

// toLowerCase, without the full case mapping's cost for the common run of
// plain ASCII text.
std::u16string lower_case(std::u16string_view text) {
  std::u16string lowered(text);
  for (char16_t& c : lowered) {
    if (c >= 0x80) return js::toLowerCase(text);
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  return lowered;
}

// The text lower-cased code point by code point, with the index in the
// original text of every lowered code unit, so that a match found in the
// lowered text maps back to the characters the reader sees.
struct LoweredText {
  std::u16string text;
  std::vector<size_t> origin;  // one more entry than `text`: the original length
};

LoweredText lower_with_origins(std::u16string_view text) {
  LoweredText lowered;
  size_t i = 0;
  while (i < text.size()) {
    const bool pair = i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF && text[i + 1] >= 0xDC00 &&
                      text[i + 1] <= 0xDFFF;
    const size_t units = pair ? 2 : 1;
    const auto lower = js::toLowerCase(text.substr(i, units));
    lowered.text += lower;
    lowered.origin.insert(lowered.origin.end(), lower.size(), i);
    i += units;
  }
  lowered.origin.push_back(text.size());
  return lowered;
}

std::vector<SentenceHit::Range> occurrences(std::u16string_view sentence, std::u16string_view lowered_query) {
  const auto lowered = lower_with_origins(sentence);
  std::vector<SentenceHit::Range> ranges;
  size_t from = 0;
  while (true) {
    const size_t at = lowered.text.find(lowered_query, from);
    if (at == std::u16string::npos) break;
    const size_t end = at + lowered_query.size();
    const size_t start = lowered.origin[at];
    // An end inside one character's lowered form covers that character.
    size_t stop = lowered.origin[end];
    if (end < lowered.text.size() && end > 0 && lowered.origin[end] == lowered.origin[end - 1]) {
      stop = lowered.origin[end] + 1;
    }
    if (ranges.empty() || start >= ranges.back().start + ranges.back().length) ranges.push_back({start, stop - start});
    from = end;
  }
  return ranges;
}

}  // namespace

namespace {

// The sentence whose words start at `start` and run to the first terminator
// at or after `words_end`, when it is long enough and holds the query.
std::optional<SentenceHit> sentence_at(std::u16string_view text, size_t start, size_t words_end,
                                       std::u16string_view lowered_query, size_t& end) {
  end = words_end;
  if (words_end - start < kMinSentenceLength) return std::nullopt;
  while (end < text.size() && is_terminator(text[end])) ++end;
  const auto run = text.substr(start, end - start);
  if (lower_case(run).find(lowered_query) == std::u16string::npos) return std::nullopt;
  const auto trimmed = js::trim(run);
  SentenceHit hit;
  hit.sentence = std::u16string(trimmed);
  hit.position = start + static_cast<size_t>(trimmed.data() - run.data());
  hit.ranges = occurrences(trimmed, lowered_query);
  return hit;
}

// Every sentence in turn.
void walk_sentences(std::u16string_view text, std::u16string_view lowered_query, size_t limit,
                    std::vector<SentenceHit>& hits) {
  size_t i = 0;
  while (i < text.size() && hits.size() < limit) {
    if (is_terminator(text[i])) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < text.size() && !is_terminator(text[i])) ++i;
    size_t end = i;
    if (auto hit = sentence_at(text, start, i, lowered_query, end)) hits.push_back(std::move(*hit));
    i = std::max(i, end);
  }
}

// What a code unit can lower-case to at the start of its lowered form, as
// far as plain ASCII goes: the Kelvin sign becomes "k" and "İ" begins with "i".
char16_t ascii_fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c == 0x212A) return u'k';
  if (c == 0x0130) return u'i';
  return c;
}

size_t find_folded(std::u16string_view text, std::u16string_view lowered_query, size_t from) {
  if (lowered_query.size() > text.size()) return std::u16string_view::npos;
  for (size_t at = from; at + lowered_query.size() <= text.size(); ++at) {
    size_t k = 0;
    while (k < lowered_query.size() && ascii_fold(text[at + k]) == lowered_query[k]) ++k;
    if (k == lowered_query.size()) return at;
  }
  return std::u16string_view::npos;
}

bool plain_ascii_words(std::u16string_view query) {
  for (const char16_t c : query) {
    if (c >= 0x80 || is_terminator(c)) return false;
  }
  return true;
}

// Only the sentences around the places where a plain ASCII query may occur:
// a superset of the sentences that hold it, each checked by the full rule.
void jump_to_candidates(std::u16string_view text, std::u16string_view lowered_query, size_t limit,
                        std::vector<SentenceHit>& hits) {
  size_t from = 0;
  while (hits.size() < limit) {
    const size_t at = find_folded(text, lowered_query, from);
    if (at == std::u16string_view::npos) return;
    size_t start = at;
    while (start > 0 && !is_terminator(text[start - 1])) --start;
    size_t words_end = at;
    while (words_end < text.size() && !is_terminator(text[words_end])) ++words_end;
    size_t end = words_end;
    if (auto hit = sentence_at(text, start, words_end, lowered_query, end)) hits.push_back(std::move(*hit));
    from = std::max(end, at + 1);
  }
}

}  // namespace

std::vector<SentenceHit> find_sentence_hits(std::u16string_view text, std::u16string_view query, size_t limit) {
  std::vector<SentenceHit> hits;
  if (query.size() < kMinQueryLength || limit == 0) return hits;
  const std::u16string lowered_query = js::toLowerCase(query);
  if (plain_ascii_words(lowered_query)) {
    jump_to_candidates(text, lowered_query, limit, hits);
  } else {
    walk_sentences(text, lowered_query, limit, hits);
  }
  return hits;
}

}  // namespace pelio::storage
