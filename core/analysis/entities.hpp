#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pelio::analysis {

struct Entity {
  std::string name;
  int count = 0;
  std::string type;  // PERSON, ORG, PLACE or OTHER
  double score = 0;
};

// Named entities found by capitalisation, titles, speech verbs, prepositions
// and organisation suffixes. Only names recorded at least twice qualify; the
// result is ordered by count, then score, and holds at most 60 entries.
std::vector<Entity> extractEntitiesHeuristic(std::u16string_view text);

}  // namespace pelio::analysis
