/*
 * Finds named entities by collecting evidence and then scoring it. The pattern scanners report
 * names to a CandidateTable, which filters them and counts how often each kind of signal was seen.
 * The candidates are then classified by their weighted signals and word lists, names covered by
 * longer ones are dropped, and the rest is sorted and capped. Names stay in UTF-16 until
 * classification, which keeps that form beside the UTF-8 one for the containment test.
 */
#include "analysis/entities.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "analysis/entity_patterns.hpp"
#include "analysis/js_string.hpp"
#include "analysis/word_lists.hpp"
#include "util/utf.hpp"

namespace pelio::analysis {
namespace {

constexpr size_t kMaxEntities = 60;
constexpr size_t kMinNameLength = 2;
constexpr size_t kMaxNameLength = 50;

// The values index Candidate::signals, so SignalCount must stay last to give the array its size.
enum Signal : size_t { Title, Possessive, Said, OrgSuffix, PrepPlace, MultiCap, AllCaps, SignalCount };

// The signals add up to count, because each accepted recording raises both by one.
struct Candidate {
  std::u16string name;
  int count = 0;
  std::array<int, SignalCount> signals{};
};

std::vector<std::u16string_view> splitWords(std::u16string_view name) {
  std::vector<std::u16string_view> words;
  size_t p = 0;
  while (p < name.size()) {
    while (p < name.size() && js::isSpace(name[p])) ++p;
    const size_t start = p;
    while (p < name.size() && !js::isSpace(name[p])) ++p;
    if (p > start) words.push_back(name.substr(start, p - start));
  }
  return words;
}

std::string lowerWord(std::u16string_view word) { return util::utf16_to_utf8(js::toLowerCase(word)); }

// Candidates in order of first recording, keyed by their exact name.
class CandidateTable {
 public:
  void record(std::u16string_view rawName, Signal signal) {
    const std::u16string_view name = js::trim(rawName);
    // The length is measured in UTF-16 units after trimming, inner white space included.
    if (name.size() < kMinNameLength || name.size() > kMaxNameLength) return;
    if (name[0] >= u'0' && name[0] <= u'9') return;
    const auto words = splitWords(name);
    // Only the first word is checked against the common words, so a common word later in the name
    // does not reject it. The empty test must come first because front() needs an element.
    if (words.empty() || COMMON_WORDS.contains(lowerWord(words.front()))) return;
    // The size before the insertion is the index the new candidate will get from push_back. For a
    // known name try_emplace changes nothing and returns the stored index.
    const auto [it, inserted] = index_.try_emplace(std::u16string(name), candidates_.size());
    if (inserted) candidates_.push_back({std::u16string(name), 0, {}});
    Candidate& candidate = candidates_[it->second];
    // This counts pattern matches, not places in the text. In "She met Anna's brother" the single
    // "Anna" is recorded twice, once as the object of "met" and once as a possessive.
    ++candidate.count;
    ++candidate.signals[signal];
  }

  const std::vector<Candidate>& candidates() const { return candidates_; }

 private:
  std::vector<Candidate> candidates_;
  std::unordered_map<std::u16string, size_t> index_;
};

// [A-Z][a-z]{2,12}\s+[A-Z][a-z]{2,15}, the whole name.
bool isTwoWordPersonShape(std::u16string_view name) {
  const auto capitalised = [&](size_t& p, size_t minLower, size_t maxLower) {
    if (p >= name.size() || name[p] < u'A' || name[p] > u'Z') return false;
    size_t q = p + 1;
    while (q < name.size() && name[q] >= u'a' && name[q] <= u'z') ++q;
    const size_t lower = q - p - 1;
    // Moves past the word even when its length is out of range; the caller gives up in that case,
    // so the position no longer matters.
    p = q;
    return lower >= minLower && lower <= maxLower;
  };
  size_t p = 0;
  if (!capitalised(p, 2, 12)) return false;
  const size_t gapStart = p;
  while (p < name.size() && js::isSpace(name[p])) ++p;
  if (p == gapStart) return false;
  return capitalised(p, 2, 15) && p == name.size();
}

struct Scores {
  double person = 0, organisation = 0, place = 0;
};

Scores scoreCandidate(const Candidate& c) {
  const auto& s = c.signals;
  Scores scores;
  // The weights rank the evidence. One Said and one Possessive give 4 + 3 = 7 for a person, before
  // the word lists below add to it.
  scores.person = 5.0 * s[Title] + 4.0 * s[Said] + 3.0 * s[Possessive];
  scores.organisation = 5.0 * s[OrgSuffix] + 3.0 * s[AllCaps];
  scores.place = 2.0 * s[PrepPlace];

  // front() and back() rely on the table having refused names without words. For a one-word name
  // both are the same word.
  const auto words = splitWords(c.name);
  const std::string first = lowerWord(words.front());
  const std::string last = lowerWord(words.back());
  if (KNOWN_PLACES.contains(first) || KNOWN_PLACES.contains(last)) scores.place += 4;
  if (PERSON_TITLES.contains(first)) scores.person += 3;
  if (ORGANISATION_WORDS.contains(last)) scores.organisation += 4;
  if (PLACE_WORDS.contains(last)) scores.place += 2;
  // A run of capitals or a two-word shape says little by itself, so it only strengthens a name
  // that already looks like a person. "Anna Smith" with one Said and two MultiCap signals gets 4 +
  // 0.6 + 1 = 5.6.
  if (scores.person >= 3) {
    scores.person += 0.3 * s[MultiCap];
    if (isTwoWordPersonShape(c.name)) scores.person += 1;
  }
  return scores;
}

struct Classified {
  Entity entity;
  std::u16string name;
};

std::vector<Classified> classify(const std::vector<Candidate>& candidates) {
  std::vector<Classified> out;
  for (const Candidate& c : candidates) {
    if (c.count < 2) continue;
    const Scores s = scoreCandidate(c);
    const double best = std::max({s.person, s.organisation, s.place});
    Entity entity{util::utf16_to_utf8(c.name), c.count, "", best};
    // The smallest weight is 2, so a best score below 1 means that no weighted signal or word list
    // applied. Such a name survives only if it was seen in a run of capitalised words, and the
    // number of those runs becomes its score.
    if (best < 1) {
      if (c.signals[MultiCap] == 0) continue;
      entity.type = "OTHER";
      entity.score = c.signals[MultiCap];
    } else if (s.person >= s.organisation && s.person >= s.place) {
      entity.type = "PERSON";
    } else if (s.organisation >= s.place) {
      entity.type = "ORG";
    } else {
      entity.type = "PLACE";
    }
    out.push_back({std::move(entity), c.name});
  }
  return out;
}

// Drops a name contained in a longer entity's name when that longer entity
// is counted at least 0.3 times as often.
std::vector<Classified> dropContainedNames(std::vector<Classified> entities) {
  std::vector<Classified> kept;
  for (const Classified& e : entities) {
    // The test is on characters, not words, and runs against the full input, so a name that is
    // itself dropped can still remove a shorter one. With "Smith" counted 10 times, "John Smith"
    // counted 4 times removes it (4 >= 3), while a count of 2 does not.
    const bool contained = std::any_of(entities.begin(), entities.end(), [&](const Classified& other) {
      return other.name.size() > e.name.size() && other.entity.count >= 0.3 * e.entity.count &&
             other.name.find(e.name) != std::u16string::npos;
    });
    // Copied rather than moved, because later names are still compared with this entry.
    if (!contained) kept.push_back(e);
  }
  return kept;
}

}  // namespace

std::vector<Entity> extractEntitiesHeuristic(std::u16string_view text) {
  namespace patterns = entity_patterns;
  CandidateTable table;
  const auto recordAs = [&](Signal signal) {
    return [&table, signal](std::u16string_view name) { table.record(name, signal); };
  };
  // The scanners pass views into text, which is safe to do because the table copies each new name.
  // A name seen by several scanners gathers all their signals in one candidate.
  for (std::u16string_view sentence : patterns::splitSentences(text)) {
    patterns::findTitledNames(sentence, recordAs(Title));
    patterns::findPossessives(sentence, recordAs(Possessive));
    patterns::findSpeakers(sentence, recordAs(Said));
    patterns::findNamesAfterVerbs(sentence, recordAs(Said));
    patterns::findOrganisations(sentence, recordAs(OrgSuffix));
    patterns::findPlacesAfterPrepositions(sentence, recordAs(PrepPlace));
    patterns::findCapitalisedRuns(sentence, recordAs(MultiCap));
  }
  // Runs once over the whole text, since a single word cannot span a sentence break.
  patterns::findAllCapsWords(text, recordAs(AllCaps));

  std::vector<Classified> classified = dropContainedNames(classify(table.candidates()));
  // Names with equal count and score keep the order in which they were first recorded, so the
  // result is the same on every run.
  std::stable_sort(classified.begin(), classified.end(), [](const Classified& a, const Classified& b) {
    if (a.entity.count != b.entity.count) return a.entity.count > b.entity.count;
    return a.entity.score > b.entity.score;
  });
  std::vector<Entity> result;
  // The cap comes after sorting, so the names cut off are the lowest ranked.
  for (size_t i = 0; i < classified.size() && i < kMaxEntities; ++i) result.push_back(classified[i].entity);
  return result;
}

}  // namespace pelio::analysis
