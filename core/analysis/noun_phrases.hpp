#pragma once
#include <string>
#include <vector>

namespace pelio::analysis {

struct NounPhrase {
  std::string phrase;
  int count = 0;
};

// Adjective/noun + noun pairs (both longer than 2 characters) and
// "noun of noun" triples that occur at least twice, most frequent first
// (ties in order of first appearance), at most `topN`.
std::vector<NounPhrase> extractNounPhrases(const std::vector<std::string>& tokens,
                                           const std::vector<std::string>& lemmas, size_t topN);

}  // namespace pelio::analysis
