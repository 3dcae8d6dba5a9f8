/*
 * Finds whole words in UTF-16 text and builds sentence lists around them for a concordance and for
 * entity mentions. Both builders cut the text into pieces, keep those in which findWholeWords
 * reports a hit, and turn them into display lines through lineFor. They cut differently: the
 * concordance splits at white space after a terminator and keeps an unfinished last sentence,
 * while entity mentions need a terminator. Pieces hold offsets into the full text, so no text is
 * copied until a line is made.
 */
#include "analysis/word_tools.hpp"

#include <algorithm>

#include "analysis/js_string.hpp"
#include "analysis/word_forms.hpp"
#include "util/utf.hpp"

namespace pelio::analysis {
namespace {

// Compared with the length of the piece before trimming, so white space at the very start or end
// of the text counts towards it.
constexpr size_t kMinConcordanceSentence = 11;
constexpr size_t kMaxCompanions = 8;

bool isTerminator(char16_t c) { return c == u'.' || c == u'!' || c == u'?'; }

// Needs p <= text.size(), or the subtraction would wrap round.
bool matchesAt(std::u16string_view text, size_t p, std::u16string_view word) {
  if (word.size() > text.size() - p) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (!js::equalIgnoringCase(text[p + k], word[k])) return false;
  return true;
}

struct Piece {
  size_t begin = 0;
  size_t end = 0;
};

// The text split at every run of white space that directly follows . ! or ?.
std::vector<Piece> splitAfterTerminators(std::u16string_view text) {
  std::vector<Piece> pieces;
  size_t start = 0, p = 0;
  while (p < text.size()) {
    // The terminator stays with the piece before the gap, and the gap belongs to neither side.
    // "3.14" stays whole because no white space follows the dot, but "Dr. Smith" is cut in two.
    if (p > 0 && isTerminator(text[p - 1]) && js::isSpace(text[p])) {
      const size_t gapStart = p;
      while (p < text.size() && js::isSpace(text[p])) ++p;
      pieces.push_back({start, gapStart});
      start = p;
      continue;
    }
    ++p;
  }
  // The rest is added even if it is empty, which happens when the text ends in white space after a
  // terminator.
  pieces.push_back({start, text.size()});
  return pieces;
}

// Runs of characters other than . ! ? followed by at least one of them.
std::vector<Piece> terminatedSentences(std::u16string_view text) {
  std::vector<Piece> pieces;
  size_t p = 0;
  while (p < text.size()) {
    if (isTerminator(text[p])) {
      ++p;
      continue;
    }
    const size_t start = p;
    while (p < text.size() && !isTerminator(text[p])) ++p;
    // Text after the last terminator is not a finished sentence and is dropped.
    if (p == text.size()) break;
    while (p < text.size() && isTerminator(text[p])) ++p;
    pieces.push_back({start, p});
  }
  return pieces;
}

// trimmed is a view into raw, so the distance between their data pointers is the number of
// characters cut from the front: a piece starting at 20 with two leading spaces gives pos 22. The
// marks count from the start of the trimmed line, so add pos to place them in the full text.
SentenceLine lineFor(std::u16string_view text, Piece piece, const std::vector<std::u16string>& words) {
  const std::u16string_view raw = text.substr(piece.begin, piece.end - piece.begin);
  const std::u16string_view trimmed = js::trim(raw);
  SentenceLine line;
  line.text = std::u16string(trimmed);
  line.pos = piece.begin + static_cast<size_t>(trimmed.data() - raw.data());
  line.marks = findWholeWords(trimmed, words);
  return line;
}

std::u16string concordanceWord(std::u16string_view word) {
  std::u16string clean;
  for (char16_t c : js::toLowerCase(word))
    if ((c >= u'a' && c <= u'z') || c == u'\'') clean.push_back(c);
  return clean;
}

}  // namespace

std::vector<TextRange> findWholeWords(std::u16string_view text, const std::vector<std::u16string>& words) {
  std::vector<TextRange> found;
  size_t p = 0;
  while (p < text.size()) {
    size_t end = 0;
    if (js::isBoundary(text, p))
      for (const std::u16string& word : words)
        if (!word.empty() && matchesAt(text, p, word) && js::isBoundary(text, p + word.size())) {
          end = p + word.size();
          break;
        }
    // A match ends at 1 or later because empty words are skipped, so 0 can mean that none was
    // found.
    if (end > 0) {
      found.push_back({p, end});
      p = end;
    } else {
      ++p;
    }
  }
  return found;
}

std::vector<size_t> wordOccurrences(std::u16string_view text, std::u16string_view word) {
  std::vector<size_t> starts;
  for (const TextRange& r : findWholeWords(text, {std::u16string(word)})) starts.push_back(r.begin);
  return starts;
}

Concordance buildConcordance(std::u16string_view text, std::u16string_view word, size_t limit) {
  Concordance result;
  const std::u16string clean = concordanceWord(word);
  result.word = util::utf16_to_utf8(clean);
  result.lemma = lemmatize(result.word);
  // A word without any a-z letter or apostrophe, such as a number, ends up empty and gets no
  // lines.
  if (clean.empty()) return result;
  std::vector<std::u16string> words{clean};
  if (result.lemma != result.word) words.push_back(util::utf8_to_utf16(result.lemma));

  for (const Piece& piece : splitAfterTerminators(text)) {
    if (piece.end - piece.begin < kMinConcordanceSentence) continue;
    const std::u16string_view sentence = text.substr(piece.begin, piece.end - piece.begin);
    if (findWholeWords(sentence, words).empty()) continue;
    // Counts sentences and not occurrences, and goes on after the limit is reached.
    ++result.total;
    if (result.lines.size() < limit) result.lines.push_back(lineFor(text, piece, words));
  }
  return result;
}

EntityMentions findEntityMentions(std::u16string_view text, std::u16string_view name,
                                  const std::vector<std::u16string>& entities) {
  const std::u16string wanted = js::toLowerCase(name);
  // An index of entities.size() means that the name is not in the list; the loop stops at the
  // first match.
  size_t self = entities.size();
  for (size_t i = 0; i < entities.size() && self == entities.size(); ++i)
    if (js::toLowerCase(entities[i]) == wanted) self = i;
  const std::u16string entityName = self < entities.size() ? entities[self] : std::u16string(name);

  EntityMentions result;
  result.name = util::utf16_to_utf8(entityName);
  if (entityName.empty()) return result;
  const std::vector<std::u16string> nameWords{entityName};
  for (const Piece& piece : terminatedSentences(text)) {
    const std::u16string_view sentence = text.substr(piece.begin, piece.end - piece.begin);
    if (!findWholeWords(sentence, nameWords).empty()) result.mentions.push_back(lineFor(text, piece, nameWords));
  }

  for (size_t i = 0; i < entities.size(); ++i) {
    if (i == self || entities[i].empty()) continue;
    const std::vector<std::u16string> other{entities[i]};
    // Each shared sentence counts once, however often it names the other entity.
    const auto count = std::count_if(result.mentions.begin(), result.mentions.end(), [&](const SentenceLine& m) {
      return !findWholeWords(m.text, other).empty();
    });
    if (count > 0) result.companions.push_back({util::utf16_to_utf8(entities[i]), static_cast<int>(count)});
  }
  std::stable_sort(result.companions.begin(), result.companions.end(),
                   [](const Companion& a, const Companion& b) { return a.count > b.count; });
  // Cut only after sorting, so the most frequent companions remain; ties keep the order of
  // entities.
  if (result.companions.size() > kMaxCompanions) result.companions.resize(kMaxCompanions);
  return result;
}

}  // namespace pelio::analysis
