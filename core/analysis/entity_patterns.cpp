/*
 * Hand-written matchers that look for likely names in UTF-16 text and pass each one to a sink as a
 * view into that text. Most define what a match at one position is and leave the walk to scan,
 * which resumes after a match or moves on by one unit. Small helpers measure runs of letters and
 * white space and return 0 for "no match", so lengths and end positions double as success flags.
 * Callers first cut the text with splitSentences and run the sentence patterns on each piece;
 * findAllCapsWords can take the whole text.
 */
#include "analysis/entity_patterns.hpp"

#include <array>
#include <limits>

#include "analysis/js_string.hpp"

namespace pelio::analysis::entity_patterns {
namespace {

// Passed as maxLower when a word may be of any length, so the upper check in capitalisedWord
// cannot fail.
constexpr size_t kUnbounded = std::numeric_limits<size_t>::max();

bool isUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool isLower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool isLetter(char16_t c) { return isUpper(c) || isLower(c); }

size_t lowerRun(std::u16string_view s, size_t p) {
  size_t q = p;
  while (q < s.size() && isLower(s[q])) ++q;
  return q - p;
}

size_t spaceRun(std::u16string_view s, size_t p) {
  size_t q = p;
  while (q < s.size() && js::isSpace(s[q])) ++q;
  return q - p;
}

// Checks p against the size before subtracting, so the unsigned difference cannot wrap. What
// follows the literal is not checked; callers that need a word end get it by requiring white space
// next.
bool literalAt(std::u16string_view s, size_t p, std::u16string_view literal) {
  if (p >= s.size() || literal.empty() || s[p] != literal[0] || s.size() - p < literal.size()) return false;
  return s.substr(p, literal.size()) == literal;
}

// Length of [A-Z][a-z]{minLower,maxLower} at p when what follows can only be
// something other than a lower-case letter, else 0. (A longer lower-case run
// leaves a letter next, which no pattern here accepts after a word.)
size_t capitalisedWord(std::u16string_view s, size_t p, size_t minLower, size_t maxLower) {
  if (p >= s.size() || !isUpper(s[p])) return 0;
  const size_t lower = lowerRun(s, p + 1);
  if (lower < minLower || lower > maxLower) return 0;
  return 1 + lower;
}

// End of "W(\s+W)?" at p with W = [A-Z][a-z]{minLower,}: the greedy choice
// first, then the one-word choice (0 when absent).
struct NameEnds {
  size_t longer = 0;
  size_t shorter = 0;
};
// For "Anna Smith went" at 0 this gives longer = 10 and shorter = 4. For "Anna went" the only end
// goes into longer, so longer is 0 only when no name starts at p.
NameEnds oneOrTwoWords(std::u16string_view s, size_t p, size_t minLower) {
  const size_t first = capitalisedWord(s, p, minLower, kUnbounded);
  if (first == 0) return {};
  const size_t end1 = p + first;
  const size_t gap = spaceRun(s, end1);
  const size_t second = gap > 0 ? capitalisedWord(s, end1 + gap, minLower, kUnbounded) : 0;
  if (second == 0) return {end1, 0};
  return {end1 + gap + second, end1};
}

// White space then one or two capitalised words after a matched literal;
// reports the name and returns the match end (0 when there is none).
size_t literalThenName(std::u16string_view s, size_t afterLiteral, size_t minLower, const NameSink& sink) {
  const size_t gap = spaceRun(s, afterLiteral);
  if (gap == 0) return 0;
  const size_t nameStart = afterLiteral + gap;
  const NameEnds ends = oneOrTwoWords(s, nameStart, minLower);
  if (ends.longer == 0) return 0;
  // Nothing has to match after the name in these patterns, so the longer choice is final and the
  // shorter one is not tried.
  sink(s.substr(nameStart, ends.longer - nameStart));
  return ends.longer;
}

// Drives a matcher over every position left to right; a matcher returns the
// end of its match at p, or 0 when none starts there.
template <typename Matcher>
void scan(std::u16string_view s, Matcher&& matchAt) {
  size_t p = 0;
  while (p < s.size()) {
    const size_t end = matchAt(p);
    // Resuming at the end keeps matches from overlapping. The comparison also guarantees progress:
    // a matcher that returns 0, or an end not beyond p, still moves the scan forward by one.
    p = end > p ? end : p + 1;
  }
}

constexpr std::array<std::u16string_view, 6> kDottedTitles = {u"Mr", u"Mrs", u"Ms", u"Dr", u"Prof", u"Rev"};
constexpr std::array<std::u16string_view, 13> kTitles = {
    u"Miss",    u"Sir",     u"Lord",    u"Lady", u"President", u"Senator", u"Captain",
    u"Colonel", u"General", u"King",    u"Queen", u"Prince",   u"Princess"};
constexpr std::array<std::u16string_view, 12> kSpeechVerbs = {
    u"said",   u"asked",     u"replied", u"answered", u"shouted", u"whispered",
    u"cried",  u"exclaimed", u"nodded",  u"smiled",   u"laughed", u"sighed"};
constexpr std::array<std::u16string_view, 11> kObjectVerbs = {
    u"said", u"told", u"asked", u"called", u"named", u"met", u"saw", u"knew", u"loved", u"hated", u"helped"};
// The first suffix that fits is taken and its end is not checked, so "Corporation" must stay ahead
// of "Corp"; otherwise "Acme Corporation" would be reported as "Acme Corp".
constexpr std::array<std::u16string_view, 19> kOrganisationSuffixes = {
    u"Company", u"Corporation", u"Corp",       u"Inc",         u"Ltd",    u"LLC",      u"University",
    u"College", u"Institute",   u"Foundation", u"Association", u"Party",  u"Union",    u"Bank",
    u"Agency",  u"Department",  u"Ministry",   u"Hospital",    u"Church"};
constexpr std::array<std::u16string_view, 8> kPrepositions = {u"in",   u"at",   u"from", u"to",
                                                              u"near", u"through", u"into", u"across"};
constexpr std::array<std::u16string_view, 34> kAllCapsExceptions = {
    u"I",    u"A",    u"OK",   u"US",   u"UK",   u"EU",   u"UN",   u"AM",   u"PM",   u"BC",   u"AD",  u"CEO",
    u"CFO",  u"CTO",  u"PhD",  u"USA",  u"USSR", u"NATO", u"ISBN", u"PDF",  u"HTML", u"CSS",  u"API", u"THE",
    u"AND",  u"FOR",  u"WITH", u"FROM", u"THAT", u"THIS", u"THEY", u"WERE", u"HAVE", u"BEEN"};

// A capital letter at a word boundary.
bool startsWord(std::u16string_view s, size_t p) { return isUpper(s[p]) && js::isBoundary(s, p); }

// [A-Z][a-zA-Z]+ at p, or 0.
size_t organisationWord(std::u16string_view s, size_t p) {
  // Unlike capitalisedWord this lets capitals appear inside the word, so "McDonald" counts as one
  // word. A lone capital is refused because at least one more letter is needed.
  if (p >= s.size() || !isUpper(s[p])) return 0;
  size_t q = p + 1;
  while (q < s.size() && isLetter(s[q])) ++q;
  return q - p > 1 ? q - p : 0;
}

size_t organisationSuffixAt(std::u16string_view s, size_t p) {
  for (std::u16string_view suffix : kOrganisationSuffixes)
    if (literalAt(s, p, suffix)) return suffix.size();
  return 0;
}

}  // namespace

// The pieces are views into text, so text must outlive them. "Hi! Go?\nOk" gives "Hi!", " Go?" and
// "Ok": leading white space stays in the piece, while the line break belongs to none.
std::vector<std::u16string_view> splitSentences(std::u16string_view text) {
  const auto isTerminator = [](char16_t c) { return c == u'.' || c == u'!' || c == u'?'; };
  const auto isBreak = [](char16_t c) { return c == u'\n' || c == u'\r'; };
  std::vector<std::u16string_view> sentences;
  size_t p = 0;
  while (p < text.size()) {
    // Reached only between sentences, so stray terminators and blank lines produce no empty
    // pieces.
    if (isTerminator(text[p]) || isBreak(text[p])) {
      ++p;
      continue;
    }
    const size_t start = p;
    while (p < text.size() && !isTerminator(text[p]) && !isBreak(text[p])) ++p;
    while (p < text.size() && isTerminator(text[p])) ++p;
    sentences.push_back(text.substr(start, p - start));
  }
  return sentences;
}

void findTitledNames(std::u16string_view s, const NameSink& sink) {
  scan(s, [&](size_t p) -> size_t {
    if (!startsWord(s, p)) return 0;
    // A title that fits but is not followed by a name does not end the search. On "Mrs Hall", "Mr"
    // fits first but the "s" after it is no white space, so the loop goes on to "Mrs". "Prince"
    // and "Princess" in the second list work the same way.
    for (std::u16string_view title : kDottedTitles) {
      if (!literalAt(s, p, title)) continue;
      size_t after = p + title.size();
      if (after < s.size() && s[after] == u'.') ++after;
      if (const size_t end = literalThenName(s, after, 1, sink)) return end;
    }
    for (std::u16string_view title : kTitles)
      if (literalAt(s, p, title))
        if (const size_t end = literalThenName(s, p + title.size(), 1, sink)) return end;
    return 0;
  });
}

void findPossessives(std::u16string_view s, const NameSink& sink) {
  scan(s, [&](size_t p) -> size_t {
    if (!startsWord(s, p)) return 0;
    const size_t lower = lowerRun(s, p + 1);
    if (lower < 2 || lower > 20) return 0;
    const size_t apostrophe = p + 1 + lower;
    // Makes sure that both the apostrophe and the letter after it exist before they are read.
    if (apostrophe + 1 >= s.size()) return 0;
    // Accepts the straight and the curly apostrophe. For "Anna's" the apostrophe is at 4, the sink
    // gets "Anna" and the scan resumes at 6.
    if ((s[apostrophe] != u'\'' && s[apostrophe] != u'\u2019') || s[apostrophe + 1] != u's') return 0;
    sink(s.substr(p, 1 + lower));
    return apostrophe + 2;
  });
}

void findSpeakers(std::u16string_view s, const NameSink& sink) {
  scan(s, [&](size_t p) -> size_t {
    if (!startsWord(s, p)) return 0;
    // A name has at most two words here, so a longer chain is retried from its next word. "Then
    // Anna Smith said" fails at "Then", where "Smith" stands in place of the verb, and matches at
    // "Anna".
    const NameEnds ends = oneOrTwoWords(s, p, 1);
    for (size_t nameEnd : {ends.longer, ends.shorter}) {
      // An end of 0 marks a choice that does not exist and must not be read as a position.
      if (nameEnd == 0) continue;
      const size_t gap = spaceRun(s, nameEnd);
      if (gap == 0) continue;
      for (std::u16string_view verb : kSpeechVerbs) {
        if (!literalAt(s, nameEnd + gap, verb)) continue;
        sink(s.substr(p, nameEnd - p));
        return nameEnd + gap + verb.size();
      }
    }
    return 0;
  });
}

void findNamesAfterVerbs(std::u16string_view s, const NameSink& sink) {
  scan(s, [&](size_t p) -> size_t {
    // There is no word-boundary test before the verb, so "foresaw Anna" matches "saw" at position
    // 4 and reports "Anna".
    for (std::u16string_view verb : kObjectVerbs)
      if (literalAt(s, p, verb))
        if (const size_t end = literalThenName(s, p + verb.size(), 1, sink)) return end;
    return 0;
  });
}

void findOrganisations(std::u16string_view s, const NameSink& sink) {
  size_t p = 0;
  while (p < s.size()) {
    if (!startsWord(s, p)) {
      ++p;
      continue;
    }
    // Word starts reached by each completed "word + white space" step.
    std::vector<size_t> steps;
    size_t at = p;
    // Walks the chain of capitalised words once and notes where each following word would start. A
    // word with no white space after it ends the chain, but its own start is already in steps, so
    // it can still be the suffix.
    while (const size_t word = organisationWord(s, at)) {
      const size_t gap = spaceRun(s, at + word);
      if (gap == 0) break;
      at += word + gap;
      steps.push_back(at);
    }
    // A suffix needs at least one word before it, so "Bank" alone is not reported.
    if (steps.empty()) {
      ++p;
      continue;
    }
    size_t matchEnd = 0;
    // Going backwards finds the last suffix in the chain, as a greedy search would. "Acme Bank
    // Holdings grew" has steps 5, 10 and 19; only 5 starts a suffix, so the match ends at 9 and
    // the name is "Acme Bank".
    for (auto step = steps.rbegin(); step != steps.rend() && matchEnd == 0; ++step)
      if (const size_t suffix = organisationSuffixAt(s, *step)) matchEnd = *step + suffix;
    if (matchEnd == 0) {
      // Any later start inside this chain sees a subset of the same suffix positions.
      p = steps.back();
      continue;
    }
    sink(js::trim(s.substr(p, matchEnd - p)));
    p = matchEnd;
  }
}

void findPlacesAfterPrepositions(std::u16string_view s, const NameSink& sink) {
  scan(s, [&](size_t p) -> size_t {
    // The boundary test keeps "to" from matching inside "into". At the start of "into Paris", "in"
    // fits but has no white space after it, so the loop goes on until "into" itself matches.
    if (!isLower(s[p]) || !js::isBoundary(s, p)) return 0;
    for (std::u16string_view preposition : kPrepositions)
      if (literalAt(s, p, preposition))
        if (const size_t end = literalThenName(s, p + preposition.size(), 2, sink)) return end;
    return 0;
  });
}

void findCapitalisedRuns(std::u16string_view s, const NameSink& sink) {
  // Sentence pieces can begin with white space, so the leading word is looked for behind it.
  const size_t lead = spaceRun(s, 0);
  const size_t leadingWordLength = (lead < s.size() && isUpper(s[lead])) ? 1 + lowerRun(s, lead + 1) : 0;
  const std::u16string_view leadingWord = s.substr(lead < s.size() ? lead : s.size(), leadingWordLength);

  scan(s, [&](size_t p) -> size_t {
    if (!startsWord(s, p)) return 0;
    // Keeps the end of every word in the run, so that the run can be shortened by a word without
    // scanning again.
    std::array<size_t, 4> ends{};
    size_t words = 0;
    size_t at = p;
    while (words < ends.size()) {
      const size_t word = capitalisedWord(s, at, 1, 20);
      if (word == 0) break;
      ends[words++] = at + word;
      const size_t gap = spaceRun(s, at + word);
      if (gap == 0) break;
      at += word + gap;
    }
    // The run must end at a word boundary. One step back is enough, because every earlier word is
    // followed by white space: "Old New York2" becomes "Old New", and "New York2" falls below two
    // words.
    if (words >= 2 && ends[words - 1] < s.size() && js::isWordChar(s[ends[words - 1]])) --words;
    if (words < 2) return 0;
    const size_t end = ends[words - 1];
    const std::u16string_view run = s.substr(p, end - p);
    // A capital at the start of a sentence proves little, so "Then Anna" opening a sentence is not
    // reported. The run is still consumed, because its end is returned either way.
    if (!(p <= 5 && run.starts_with(leadingWord))) sink(run);
    return end;
  });
}

void findAllCapsWords(std::u16string_view text, const NameSink& sink) {
  scan(text, [&](size_t p) -> size_t {
    if (!startsWord(text, p)) return 0;
    size_t q = p;
    while (q < text.size() && isUpper(text[q])) ++q;
    const size_t length = q - p;
    // Returning 0 cannot lead to a match on the rest of the same word, since its later letters are
    // not at a word boundary.
    if (length < 2 || length > 8 || (q < text.size() && js::isWordChar(text[q]))) return 0;
    const std::u16string_view word = text.substr(p, length);
    for (std::u16string_view exception : kAllCapsExceptions)
      if (word == exception) return q;
    sink(word);
    return q;
  });
}

}  // namespace pelio::analysis::entity_patterns
