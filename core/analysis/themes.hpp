#pragma once
#include <string>
#include <vector>

namespace pelio::analysis {

struct ThemeWord {
  std::string word;
  int count = 0;
};

struct Theme {
  std::string theme;
  int score = 0;
  double strength = 0;           // score / highest theme score
  std::vector<ThemeWord> words;  // at most 6, most frequent first
};

// Themes of the seed table present at least twice, strongest first, at most 8.
std::vector<Theme> extractThemes(const std::vector<std::string>& tokens, const std::vector<std::string>& lemmas);

struct FocusArea {
  std::string domain;
  int count = 0;
  int pct = 0;
  std::string color;
};

// Narrative domains whose words occur among the tokens, most frequent first.
std::vector<FocusArea> extractFocusAreas(const std::vector<std::string>& tokens);

}  // namespace pelio::analysis
