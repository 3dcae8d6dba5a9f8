#include "storage/sentence_search.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "analysis/js_string.hpp"
#include "util/utf.hpp"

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

// The ASCII letter the character at `at` lower-cases to first, and the
// character's width in bytes; a width of 0 when it lower-cases to no ASCII.
struct Folded {
  char16_t letter;
  size_t width;
};

Folded fold_utf8(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {ascii_fold(lead), 1};
  if (lead == 0xE2 && text.substr(at, 3) == "\xE2\x84\xAA") return {u'k', 3};  // Kelvin sign
  if (lead == 0xC4 && text.substr(at, 2) == "\xC4\xB0") return {u'i', 2};      // İ
  return {0, 0};
}

bool matches_folded_utf8(std::string_view text, size_t at, std::u16string_view lowered_query) {
  for (const char16_t wanted : lowered_query) {
    if (at >= text.size()) return false;
    const Folded folded = fold_utf8(text, at);
    if (folded.width == 0 || folded.letter != wanted) return false;
    at += folded.width;
  }
  return true;
}

// The first place at or after `from` where the query may start, one byte
// at a time; it also sees the Kelvin sign and "İ".
size_t find_folded_utf8(std::string_view text, std::u16string_view lowered_query, size_t from) {
  // Bytes that can begin a match: the first letter in either case, and the
  // lead byte of the Kelvin sign or of "İ".
  const auto lower = static_cast<unsigned char>(lowered_query[0]);
  const unsigned char upper = lower >= 'a' && lower <= 'z' ? static_cast<unsigned char>(lower - 32) : lower;
  const unsigned char special = lower == 'k' ? 0xE2 : lower == 'i' ? 0xC4 : lower;
  for (size_t at = from; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if ((byte == lower || byte == upper || byte == special) && matches_folded_utf8(text, at, lowered_query)) return at;
  }
  return std::string_view::npos;
}

// Whether some character of the text lower-cases to a letter of the query
// without being ASCII: then only the byte-at-a-time search sees it.
bool needs_unicode_folding(std::string_view text, std::u16string_view lowered_query) {
  const auto holds = [&](char16_t letter) { return lowered_query.find(letter) != std::u16string_view::npos; };
  return (holds(u'k') && text.find("\xE2\x84\xAA") != std::string_view::npos) ||
         (holds(u'i') && text.find("\xC4\xB0") != std::string_view::npos);
}

// Finds a plain ASCII query in UTF-8 text with ASCII case folding. Sixteen
// places are tried at once by their first and last bytes; only places where
// both fit are compared in full.
class AsciiFinder {
 public:
  explicit AsciiFinder(std::u16string_view lowered_query) : query_(lowered_query.size(), '\0') {
    for (size_t k = 0; k < query_.size(); ++k) query_[k] = static_cast<char>(lowered_query[k]);
  }

  size_t find(std::string_view text, size_t from) const {
    const size_t last = query_.size() - 1;
    const Bytes first_want = splat(query_[0]), first_fold = splat(case_bit(query_[0]));
    const Bytes last_want = splat(query_[last]), last_fold = splat(case_bit(query_[last]));
    size_t at = from;
    for (; at + last + kBlock <= text.size(); at += kBlock) {
      Bytes firsts, lasts;
      std::memcpy(&firsts, text.data() + at, kBlock);
      std::memcpy(&lasts, text.data() + at + last, kBlock);
      const auto both = ((firsts | first_fold) == first_want) & ((lasts | last_fold) == last_want);
      uint64_t halves[2];
      std::memcpy(halves, &both, sizeof halves);
      if ((halves[0] | halves[1]) == 0) continue;
      for (size_t k = 0; k < kBlock; ++k) {
        if (both[k] != 0 && matches(text, at + k)) return at + k;
      }
    }
    for (; at + last < text.size(); ++at) {
      if (matches(text, at)) return at;
    }
    return std::string_view::npos;
  }

 private:
  static constexpr size_t kBlock = 16;
  using Bytes = unsigned char __attribute__((vector_size(kBlock)));

  static Bytes splat(char c) {
    Bytes bytes;
    for (size_t k = 0; k < kBlock; ++k) bytes[k] = static_cast<unsigned char>(c);
    return bytes;
  }
  // Or-ing 0x20 lower-cases an ASCII letter and turns no other byte into a letter.
  static char case_bit(char c) { return c >= 'a' && c <= 'z' ? 0x20 : 0; }
  static char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

  bool matches(std::string_view text, size_t at) const {
    for (size_t k = 0; k < query_.size(); ++k) {
      if (fold(text[at + k]) != query_[k]) return false;
    }
    return true;
  }

  std::string query_;
};

// UTF-16 code units before byte offsets of valid UTF-8 text, counted
// forward from the last offset asked for.
class Utf16Offsets {
 public:
  explicit Utf16Offsets(std::string_view text) : text_(text) {}

  size_t before(size_t byte) {
    if (byte < byte_) byte_ = units_ = 0;
    while (byte_ < byte) {
      uint64_t word = 0;
      if (byte_ + 8 <= byte) std::memcpy(&word, text_.data() + byte_, sizeof word);
      if (byte_ + 8 <= byte && (word & 0x8080808080808080ULL) == 0) {
        byte_ += 8;  // eight plain ASCII bytes are eight units
        units_ += 8;
        continue;
      }
      const auto b = static_cast<unsigned char>(text_[byte_++]);
      if ((b & 0xC0) != 0x80) ++units_;
      if (b >= 0xF0) ++units_;  // four bytes make a surrogate pair
    }
    return units_;
  }

 private:
  std::string_view text_;
  size_t byte_ = 0;
  size_t units_ = 0;
};

// jump_to_candidates over UTF-8: only the sentences around candidates are
// converted, and their places counted in UTF-16 units. Terminators are
// ASCII, so they are found byte by byte.
void jump_to_candidates_utf8(std::string_view text, std::u16string_view lowered_query, size_t limit,
                             std::vector<SentenceHit>& hits) {
  Utf16Offsets offsets(text);
  const AsciiFinder finder(lowered_query);
  const bool unicode_folding = needs_unicode_folding(text, lowered_query);
  size_t from = 0;
  while (hits.size() < limit) {
    const size_t at =
        unicode_folding ? find_folded_utf8(text, lowered_query, from) : finder.find(text, from);
    if (at == std::string_view::npos) return;
    size_t start = at;
    while (start > 0 && !is_terminator(static_cast<char16_t>(text[start - 1]))) --start;
    size_t words_end = at;
    while (words_end < text.size() && !is_terminator(static_cast<char16_t>(text[words_end]))) ++words_end;
    size_t end = words_end;
    while (end < text.size() && is_terminator(static_cast<char16_t>(text[end]))) ++end;
    const std::u16string sentence = util::utf8_to_utf16(text.substr(start, end - start));
    const size_t words = sentence.size() - (end - words_end);  // each terminator is one unit
    size_t sentence_end = 0;
    if (auto hit = sentence_at(sentence, 0, words, lowered_query, sentence_end)) {
      hit->position += offsets.before(start);
      hits.push_back(std::move(*hit));
    }
    from = end;
  }
}

}  // namespace

std::vector<SentenceHit> find_sentence_hits_utf8(std::string_view text, std::u16string_view query, size_t limit) {
  std::vector<SentenceHit> hits;
  if (query.size() < kMinQueryLength || limit == 0) return hits;
  const std::u16string lowered_query = js::toLowerCase(query);
  if (!plain_ascii_words(lowered_query)) return find_sentence_hits(util::utf8_to_utf16(text), query, limit);
  jump_to_candidates_utf8(text, lowered_query, limit, hits);
  return hits;
}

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
