#pragma once
#include <string_view>
#include <unordered_set>
#include <vector>

// The fixed English word lists the heuristics run on. Every entry is lower
// case except where a list is matched against the text as written.
namespace pelio::analysis {

using WordSet = std::unordered_set<std::string_view>;

// Function words: a token in this set is never a content word.
extern const WordSet STOPWORDS;

// Irregular past forms and their base form, consulted before any suffix rule.
struct IrregularForm {
  std::string_view form;
  std::string_view lemma;
};
extern const std::vector<IrregularForm> IRREGULAR_FORMS;

// Entity heuristics (compared in lower case).
extern const WordSet PERSON_TITLES;
extern const WordSet ORGANISATION_WORDS;
extern const WordSet PLACE_WORDS;
extern const WordSet KNOWN_PLACES;
extern const WordSet COMMON_WORDS;  // never the first word of a name

// Sentiment.
extern const WordSet POSITIVE_WORDS;
extern const WordSet NEGATIVE_WORDS;

struct ThemeSeeds {
  std::string_view theme;
  std::vector<std::string_view> seeds;
};
extern const std::vector<ThemeSeeds> THEME_SEEDS;

struct FocusDomain {
  std::string_view domain;
  std::string_view color;  // a CSS colour: a palette custom property or a literal
  WordSet words;
};
extern const std::vector<FocusDomain> FOCUS_DOMAINS;

}  // namespace pelio::analysis
