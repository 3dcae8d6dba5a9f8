#pragma once
#include <nlohmann/json.hpp>

#include "analysis/text_analysis.hpp"

namespace pelio::analysis {

// {nlp, wordFreqMap, wordRankMap, keywordSparklines}: `nlp` is the analysis
// result with the page's field names; wordFreqMap maps every counted lemma to
// {count, pos}, wordRankMap to its 1-based rank; keywordSparklines maps each
// of the first 50 top words to its per-chapter counts.
nlohmann::json toJson(const AnalysisResult& result);

// Chapters from [{title, text}, ...]; a missing title or text reads as empty.
std::vector<ChapterText> chaptersFromJson(const nlohmann::json& chapters);

}  // namespace pelio::analysis
