#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pelio::analysis {

// (positive - negative) / (positive + negative) over the sentiment word
// lists, 0 when neither occurs.
double scoreSentiment(const std::vector<std::string>& tokens);

struct ChapterText {
  std::u16string title;
  std::u16string text;
};

struct SentimentPoint {
  std::string title;
  double score = 0;
};

// One point per chapter: its title and the score of all of its text.
std::vector<SentimentPoint> buildSentimentArc(const std::vector<ChapterText>& chapters);

}  // namespace pelio::analysis
