/*
 * Matches the text's words against two fixed tables, one of theme seeds and one of domain words.
 * Both extractors count the words once into a map, look up each table entry, then rank the
 * results. Themes try lemmas before surface tokens, while focus areas look only at tokens.
 */
#include "analysis/themes.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "analysis/js_string.hpp"
#include "analysis/word_lists.hpp"

namespace pelio::analysis {
namespace {

constexpr size_t kMaxThemes = 8;
constexpr size_t kMaxThemeWords = 6;
constexpr int kMinThemeScore = 2;

using Counts = std::unordered_map<std::string_view, int>;

// The keys are views into `words`, so the vector must outlive the map.
Counts countWords(const std::vector<std::string>& words) {
  Counts counts;
  for (const std::string& w : words) ++counts[w];
  return counts;
}

int countOf(const Counts& counts, std::string_view word) {
  const auto it = counts.find(word);
  return it == counts.end() ? 0 : it->second;
}

}  // namespace

std::vector<Theme> extractThemes(const std::vector<std::string>& tokens, const std::vector<std::string>& lemmas) {
  const Counts lemmaCounts = countWords(lemmas);
  const Counts tokenCounts = countWords(tokens);
  std::vector<Theme> themes;
  for (const ThemeSeeds& table : THEME_SEEDS) {
    Theme theme{std::string(table.theme), 0, 0, {}};
    for (std::string_view seed : table.seeds) {
      int count = countOf(lemmaCounts, seed);
      // The lemma rules may turn the seed itself into another form, and then only the tokens still
      // hold it.
      if (count == 0) count = countOf(tokenCounts, seed);
      if (count == 0) continue;
      theme.score += count;
      theme.words.push_back({std::string(seed), count});
    }
    if (theme.score == 0) continue;
    // The score already holds all matched seeds, so dropping words past the sixth does not lower
    // it.
    std::stable_sort(theme.words.begin(), theme.words.end(),
                     [](const ThemeWord& a, const ThemeWord& b) { return a.count > b.count; });
    if (theme.words.size() > kMaxThemeWords) theme.words.resize(kMaxThemeWords);
    themes.push_back(std::move(theme));
  }
  int highest = 1;
  for (const Theme& t : themes) highest = std::max(highest, t.score);
  // Scores 8 and 2 give strengths 1 and 0.25.
  for (Theme& t : themes) t.strength = static_cast<double>(t.score) / highest;
  std::stable_sort(themes.begin(), themes.end(), [](const Theme& a, const Theme& b) { return a.score > b.score; });
  std::erase_if(themes, [](const Theme& t) { return t.score < kMinThemeScore; });
  if (themes.size() > kMaxThemes) themes.resize(kMaxThemes);
  return themes;
}

std::vector<FocusArea> extractFocusAreas(const std::vector<std::string>& tokens) {
  const Counts tokenCounts = countWords(tokens);
  std::vector<FocusArea> areas;
  int total = 0;
  for (const FocusDomain& domain : FOCUS_DOMAINS) {
    int count = 0;
    // A word listed under two domains adds to both counts and twice to the total.
    for (std::string_view word : domain.words) count += countOf(tokenCounts, word);
    areas.push_back({std::string(domain.domain), count, 0, std::string(domain.color)});
    total += count;
  }
  if (total == 0) return {};
  // Each share is rounded on its own, so the sum can miss 100: three equal counts give 33 each.
  for (FocusArea& area : areas)
    area.pct = static_cast<int>(js::mathRound(static_cast<double>(area.count) / total * 100));
  std::stable_sort(areas.begin(), areas.end(), [](const FocusArea& a, const FocusArea& b) { return a.count > b.count; });
  std::erase_if(areas, [](const FocusArea& a) { return a.count == 0; });
  return areas;
}

}  // namespace pelio::analysis
