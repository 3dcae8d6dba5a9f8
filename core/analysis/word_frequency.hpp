#pragma once
#include <string>
#include <vector>

#include "analysis/word_forms.hpp"

namespace pelio::analysis {

struct WordEntry {
  std::string lemma;
  int count = 0;
  PartOfSpeech pos = PartOfSpeech::Noun;  // of the first token seen with the lemma
};

// Lemmas of the tokens that are not stop words, most frequent first, ties in
// order of first appearance; an entry's rank is its index + 1.
std::vector<WordEntry> rankWords(const std::vector<std::string>& tokens, const std::vector<std::string>& lemmas);

// Type-token ratio over the first `cap` lemmas: distinct / total, 0 when empty.
double typeTokenRatio(const std::vector<std::string>& lemmas, size_t cap);

// Share of the tokens that are content words, 0 when there are none.
double lexicalDensity(const std::vector<std::string>& tokens);

}  // namespace pelio::analysis
