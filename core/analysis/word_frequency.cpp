/*
 * Turns parallel lists of tokens and lemmas into a ranked vocabulary and two ratios, one for
 * variety and one for density. The functions share no state. tokens[i] and lemmas[i] must describe
 * the same word, since the stop-word test and the part of speech use the token while grouping uses
 * the lemma.
 */
#include "analysis/word_frequency.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "analysis/word_lists.hpp"

namespace pelio::analysis {

std::vector<WordEntry> rankWords(const std::vector<std::string>& tokens, const std::vector<std::string>& lemmas) {
  std::vector<WordEntry> entries;
  std::unordered_map<std::string_view, size_t> indexOf;
  for (size_t i = 0; i < tokens.size() && i < lemmas.size(); ++i) {
    if (STOPWORDS.contains(tokens[i])) continue;
    // The keys view the caller's lemmas, not the strings in entries, which can move when that
    // vector grows.
    const auto [it, inserted] = indexOf.try_emplace(lemmas[i], entries.size());
    if (inserted) entries.push_back({lemmas[i], 0, getPOS(tokens[i])});
    ++entries[it->second].count;
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const WordEntry& a, const WordEntry& b) { return a.count > b.count; });
  return entries;
}

double typeTokenRatio(const std::vector<std::string>& lemmas, size_t cap) {
  const size_t n = std::min(lemmas.size(), cap);
  if (n == 0) return 0;
  std::unordered_set<std::string_view> distinct(lemmas.begin(), lemmas.begin() + static_cast<long>(n));
  return static_cast<double>(distinct.size()) / static_cast<double>(n);
}

double lexicalDensity(const std::vector<std::string>& tokens) {
  if (tokens.empty()) return 0;
  const auto content = std::count_if(tokens.begin(), tokens.end(),
                                     [](const std::string& t) { return isContentWord(t); });
  return static_cast<double>(content) / static_cast<double>(tokens.size());
}

}  // namespace pelio::analysis
