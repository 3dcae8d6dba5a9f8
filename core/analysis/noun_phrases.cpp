/*
 * Collects repeated word pairs and "of" triples in one pass over the tokens, classing each token
 * through getPOS. The vector holds phrases in order of first appearance and the map finds a
 * phrase's place in it, so a repeat costs one lookup and ties keep their order.
 */
#include "analysis/noun_phrases.hpp"

#include <algorithm>
#include <unordered_map>

#include "analysis/word_forms.hpp"
#include "analysis/word_lists.hpp"

namespace pelio::analysis {

std::vector<NounPhrase> extractNounPhrases(const std::vector<std::string>& tokens,
                                           const std::vector<std::string>& /*lemmas*/, size_t topN) {
  std::vector<NounPhrase> phrases;
  std::unordered_map<std::string, size_t> indexOf;
  const auto count = [&](std::string phrase) {
    // The new index is the vector's size before the push, so map and vector must grow together.
    const auto [it, inserted] = indexOf.try_emplace(std::move(phrase), phrases.size());
    if (inserted) phrases.push_back({it->first, 0});
    ++phrases[it->second].count;
  };

  std::vector<PartOfSpeech> pos;
  pos.reserve(tokens.size());
  for (const std::string& t : tokens) pos.push_back(getPOS(t));

  // Windows overlap: in "stone garden wall" both "stone garden" and "garden wall" are candidates.
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    const std::string& first = tokens[i];
    const std::string& second = tokens[i + 1];
    const bool modifier = pos[i] == PartOfSpeech::Adj || pos[i] == PartOfSpeech::Noun;
    if (modifier && pos[i + 1] == PartOfSpeech::Noun && !STOPWORDS.contains(first) &&
        !STOPWORDS.contains(second) && first.size() > 2 && second.size() > 2)
      count(first + " " + second);
    if (pos[i] == PartOfSpeech::Noun && second == "of" && i + 2 < tokens.size() &&
        pos[i + 2] == PartOfSpeech::Noun && !STOPWORDS.contains(first) && !STOPWORDS.contains(tokens[i + 2]))
      count(first + " of " + tokens[i + 2]);
  }

  // Erasing shifts the positions stored in indexOf, so no counting may follow.
  std::erase_if(phrases, [](const NounPhrase& p) { return p.count < 2; });
  std::stable_sort(phrases.begin(), phrases.end(),
                   [](const NounPhrase& a, const NounPhrase& b) { return a.count > b.count; });
  if (phrases.size() > topN) phrases.resize(topN);
  return phrases;
}

}  // namespace pelio::analysis
