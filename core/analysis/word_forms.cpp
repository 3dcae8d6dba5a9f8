/*
 * Reduces words to a base form, guesses their part of speech and estimates their syllables from
 * spelling alone, helped by tables of irregular forms and stop words. lemmatize tries the
 * irregular table before the suffix rules. The tests for word endings are case-sensitive, so
 * callers of lemmatize and getPOS should pass lower-case words.
 */
#include "analysis/word_forms.hpp"

#include "analysis/js_string.hpp"
#include "analysis/word_lists.hpp"
#include "util/utf.hpp"

namespace pelio::analysis {
namespace {

template <typename Str, typename View>
bool endsWith(const View& word, std::string_view suffix) {
  // Without this check the unsigned subtraction below would wrap round.
  if (word.size() < suffix.size()) return false;
  const size_t offset = word.size() - suffix.size();
  for (size_t k = 0; k < suffix.size(); ++k)
    if (word[offset + k] != static_cast<typename Str::value_type>(suffix[k])) return false;
  return true;
}

// The suffix rules on a string of code units (bytes for ASCII words, UTF-16
// units otherwise, so that lengths and positions are those of the page).
template <typename Str>
Str applySuffixRules(const Str& word) {
  using View = std::basic_string_view<typename Str::value_type>;
  const View w(word);
  const size_t n = w.size();
  const auto ends = [&](std::string_view s) { return endsWith<Str>(w, s); };
  const auto withTail = [&](size_t drop, std::string_view tail) {
    Str out(w.substr(0, n - drop));
    for (char c : tail) out.push_back(static_cast<typename Str::value_type>(c));
    return out;
  };
  // The first matching rule wins, so longer endings precede the plain "s" and "ed": "stories"
  // becomes "story", and "boxes" becomes "box".
  if (ends("ies") && n > 4) return withTail(3, "y");
  if (ends("ves") && n > 4) return withTail(3, "f");
  if (ends("sses") || ends("xes") || ends("zes") || ends("ches") || ends("shes")) return withTail(2, "");
  // "glass" keeps its double s, and "bus" is too short to lose one.
  if (ends("s") && !ends("ss") && n > 3) return withTail(1, "");
  if (ends("ied") && n > 4) return withTail(3, "y");
  // A doubled letter before the ending is halved: "stopped" becomes "stop", while "walked" becomes
  // "walk". The length test also keeps w[n - 4] inside the word.
  if (ends("ed") && n > 4) return withTail(w[n - 3] == w[n - 4] ? 3 : 2, "");
  if (ends("ing") && n > 5) return withTail(w[n - 4] == w[n - 5] ? 4 : 3, "");
  return word;
}

bool isAscii(std::string_view word) {
  for (char c : word)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool endsWithAny(std::string_view word, std::initializer_list<std::string_view> suffixes) {
  for (std::string_view s : suffixes)
    if (word.ends_with(s)) return true;
  return false;
}

}  // namespace

std::string_view posName(PartOfSpeech pos) {
  switch (pos) {
    case PartOfSpeech::Noun: return "NOUN";
    case PartOfSpeech::Verb: return "VERB";
    case PartOfSpeech::Adj: return "ADJ";
    case PartOfSpeech::Adv: return "ADV";
    case PartOfSpeech::Func: return "FUNC";
  }
  return "NOUN";
}

std::string lemmatize(std::string_view word) {
  for (const IrregularForm& irregular : IRREGULAR_FORMS)
    if (irregular.form == word) return std::string(irregular.lemma);
  if (isAscii(word)) return applySuffixRules(std::string(word));
  return util::utf16_to_utf8(applySuffixRules(util::utf8_to_utf16(word)));
}

PartOfSpeech getPOS(std::string_view word) {
  // Comes first because a stop word would otherwise be classed by its ending or as a noun.
  if (STOPWORDS.contains(word)) return PartOfSpeech::Func;
  if (word.ends_with("ly")) return PartOfSpeech::Adv;
  if (endsWithAny(word, {"ful", "less", "ous", "ive", "ic", "al", "able", "ible", "ary", "ory", "ent", "ant",
                         "ish", "some"}))
    return PartOfSpeech::Adj;
  if (endsWithAny(word, {"ing", "ify", "ize", "ate", "ed"})) return PartOfSpeech::Verb;
  return PartOfSpeech::Noun;
}

bool isContentWord(std::string_view word) { return getPOS(word) != PartOfSpeech::Func; }

int countSyllables(std::string_view word) {
  std::string lower = js::toLowerCase(word);
  // A final e is taken as silent: "make" becomes "mak" and counts 1.
  if (!lower.empty() && lower.back() == 'e') lower.pop_back();
  const auto isVowel = [](char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
  };
  int groups = 0;
  bool inGroup = false;
  for (char c : lower) {
    const bool vowel = isVowel(c);
    // Only the first vowel of a run counts, so "beautiful" has eau, i and u, giving 3.
    if (vowel && !inGroup) ++groups;
    inGroup = vowel;
  }
  // "the" loses its e and has no vowel left, yet counts 1.
  return groups > 0 ? groups : 1;
}

}  // namespace pelio::analysis
