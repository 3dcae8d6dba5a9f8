#include "analysis/tokenizer.hpp"

#include "analysis/js_string.hpp"
#include "util/utf.hpp"

namespace pelio::analysis {
namespace {

// A character that survives the clean-up of a lower-cased text.
bool isTokenChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'\'' || c == u'-' || c == u'\u2018' ||
         c == u'\u2019';
}

char16_t asciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// A word holds at least one letter: pieces of digits, hyphens and
// apostrophes only ("--", "1-2", "'") are numbers or punctuation.
bool keepsToken(std::u16string_view piece) {
  if (piece.size() < 2) return false;
  for (char16_t c : piece)
    if (asciiLower(c) >= u'a' && asciiLower(c) <= u'z') return true;
  return false;
}

bool isAscii(std::u16string_view text) {
  for (char16_t c : text)
    if (c >= 0x80) return false;
  return true;
}

// Two or more hyphens in a row stand for a dash ("word--word"), which
// parts words where a single hyphen joins them.
bool isInDash(std::u16string_view text, size_t i) {
  if (text[i] != u'-') return false;
  return (i + 1 < text.size() && text[i + 1] == u'-') || (i > 0 && text[i - 1] == u'-');
}

bool isInWord(std::u16string_view lower, size_t i) {
  return isTokenChar(asciiLower(lower[i])) && !isInDash(lower, i);
}

// Calls `emit(start, end)` for every kept token of `lower`, a text already
// lower-cased or one of ASCII only (whose capitals are lowered as it is read).
template <typename Emit>
void forEachPiece(std::u16string_view lower, Emit&& emit) {
  size_t i = 0;
  while (i < lower.size()) {
    while (i < lower.size() && !isInWord(lower, i)) ++i;
    const size_t start = i;
    while (i < lower.size() && isInWord(lower, i)) ++i;
    if (i > start && keepsToken(lower.substr(start, i - start))) emit(start, i);
  }
}

// Calls `emit(piece)` with each kept token, lower-cased. An ASCII text is
// lower-cased on the fly (only A-Z change); any other goes through the full
// Unicode mapping first, which can turn non-ASCII letters into a-z.
template <typename Emit>
void forEachToken(std::u16string_view text, Emit&& emit) {
  if (isAscii(text)) {
    forEachPiece(text, [&](size_t start, size_t end) { emit(text.substr(start, end - start)); });
    return;
  }
  const std::u16string lower = js::toLowerCase(text);
  const std::u16string_view view(lower);
  forEachPiece(view, [&](size_t start, size_t end) { emit(view.substr(start, end - start)); });
}

std::string toAsciiToken(std::u16string_view piece) {
  std::string token(piece.size(), '\0');
  for (size_t k = 0; k < piece.size(); ++k)
    token[k] = (piece[k] == u'\u2018' || piece[k] == u'\u2019') ? '\'' : static_cast<char>(asciiLower(piece[k]));
  return token;
}

}  // namespace

std::vector<std::string> tokenize(std::u16string_view text) {
  std::vector<std::string> tokens;
  tokens.reserve(text.size() / 6);
  forEachToken(text, [&](std::u16string_view piece) { tokens.push_back(toAsciiToken(piece)); });
  return tokens;
}

std::vector<std::string> tokenize(std::string_view utf8) { return tokenize(util::utf8_to_utf16(utf8)); }

size_t countTokens(std::u16string_view text) {
  size_t count = 0;
  forEachToken(text, [&](std::u16string_view) { ++count; });
  return count;
}

}  // namespace pelio::analysis
