#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/entities.hpp"
#include "analysis/noun_phrases.hpp"
#include "analysis/sentiment.hpp"
#include "analysis/themes.hpp"
#include "analysis/word_frequency.hpp"

namespace pelio::analysis {

struct ChapterMeasures {
  std::string title;
  double ttr = 0;  // three decimals
  double ld = 0;   // three decimals
  size_t words = 0;
};

// Everything one run of the analysis produces for a document.
struct AnalysisResult {
  size_t totalTokens = 0;
  size_t uniqueWords = 0;
  int sentences = 1;
  long avgSentLen = 0;
  double ttr = 0;  // three decimals
  double ld = 0;   // three decimals
  double fkGrade = 0;
  double fleschEase = 0;
  size_t hapax = 0;
  std::vector<WordEntry> topWords;  // the first 60 of rankedWords
  std::vector<ChapterMeasures> chapterNLP;
  std::vector<Entity> entities;
  std::vector<Theme> themes;
  std::vector<FocusArea> focusAreas;
  std::vector<SentimentPoint> sentimentArc;
  std::vector<NounPhrase> nounPhrases;
  // Whether the main measures and the entities describe only the first
  // part of a longer text.
  bool sampled = false;
  // Whether most letters of the measured text are not Latin, so the English
  // word lists found little in it.
  bool mostlyNonLatin = false;

  // The whole frequency map in rank order (rank = index + 1).
  std::vector<WordEntry> rankedWords;
  // For each of the first 50 top words, its lemma count in every chapter
  // measured in chapterNLP (whole chapter texts): the keyword sparklines.
  std::vector<std::vector<int>> keywordSeries;
};

struct AnalysisOptions {
  // Measures the whole text instead of the first 40,000 code units (main
  // measures) and the first 30,000 (entities).
  bool wholeText = false;
  // Told (stages done, stage count) after each stage of the run.
  std::function<void(int, int)> progress;
};

// A text is analysed only when its trimmed length reaches 50 code units.
bool isLongEnoughToAnalyse(std::u16string_view fullText);

// Analyses the document: the first 40,000 code units for the main measures,
// the first 30,000 for entities, the first 30 chapters for chapter measures
// and the sentiment arc (the whole text as "Full text" when there are no
// chapters); with `wholeText`, the whole text for the first two. Empty when
// the text is too short to analyse.
std::optional<AnalysisResult> analyzeText(std::u16string_view fullText, const std::vector<ChapterText>& chapters,
                                          const AnalysisOptions& options = {});

}  // namespace pelio::analysis
