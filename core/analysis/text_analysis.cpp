/*
 * Runs the whole analysis of a document in five stages and gathers the figures in one
 * AnalysisResult. The text is tokenized and lemmatized once, and those two parallel lists feed the
 * main measures, themes, focus areas and noun phrases. Chapters are tokenized separately, entities
 * are drawn from the raw text, and the sentiment arc reads complete chapters. The keyword series
 * needs the top words, so the main measures must come first.
 */
#include "analysis/text_analysis.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "analysis/js_string.hpp"
#include "analysis/letter_scripts.hpp"
#include "analysis/readability.hpp"
#include "analysis/tokenizer.hpp"
#include "util/utf.hpp"

namespace pelio::analysis {
namespace {

constexpr size_t kMinTrimmedLength = 50;
constexpr size_t kSampleLength = 40000;
constexpr size_t kEntityTextLength = 30000;
constexpr size_t kTtrLemmaCap = 2000;
constexpr size_t kMaxTopWords = 60;
constexpr size_t kMaxChapters = 30;
constexpr size_t kChapterTextLength = 8000;
constexpr size_t kChapterLemmaCap = 1000;
constexpr size_t kMaxNounPhrases = 30;
constexpr size_t kSparklineWords = 50;
// Must equal the number of stages.done() calls in analyzeText, or the caller's progress stops
// short of its total or runs past it.
constexpr int kStages = 5;

// Reports each finished stage to the caller's progress, if any.
class StageCounter {
 public:
  explicit StageCounter(const std::function<void(int, int)>& progress) : progress_(progress) {}
  void done() {
    if (progress_) progress_(++done_, kStages);
  }

 private:
  // Held by reference: the function object must outlive the counter, as options does throughout
  // analyzeText.
  const std::function<void(int, int)>& progress_;
  int done_ = 0;
};

std::vector<std::string> lemmatizeAll(const std::vector<std::string>& tokens) {
  std::vector<std::string> lemmas;
  lemmas.reserve(tokens.size());
  for (const std::string& t : tokens) lemmas.push_back(lemmatize(t));
  return lemmas;
}

// The pointers refer into `chapters`, which must stay unchanged while they are used. Empty
// chapters are skipped without using up the limit of 30.
std::vector<const ChapterText*> chaptersWithText(const std::vector<ChapterText>& chapters) {
  std::vector<const ChapterText*> out;
  for (const ChapterText& c : chapters) {
    if (out.size() == kMaxChapters) break;
    if (!c.text.empty()) out.push_back(&c);
  }
  return out;
}

ChapterMeasures measureChapter(const ChapterText& chapter) {
  // Only the first 8,000 code units are measured, so `words` is not the full word count of a
  // longer chapter.
  const auto tokens = tokenize(js::prefix(chapter.text, kChapterTextLength));
  ChapterMeasures m;
  m.title = util::utf16_to_utf8(chapter.title);
  m.words = tokens.size();
  m.ld = js::roundTo(lexicalDensity(tokens), 3);
  m.ttr = js::roundTo(typeTokenRatio(lemmatizeAll(tokens), kChapterLemmaCap), 3);
  return m;
}

std::vector<std::vector<int>> keywordSeries(const std::vector<WordEntry>& topWords,
                                            const std::vector<const ChapterText*>& chapters) {
  const size_t words = std::min(topWords.size(), kSparklineWords);
  // Indexed [word][chapter]; a lemma missing from a chapter keeps its 0.
  std::vector<std::vector<int>> series(words, std::vector<int>(chapters.size(), 0));
  for (size_t c = 0; c < chapters.size(); ++c) {
    // One map per chapter means each chapter is tokenized once, whatever the number of words
    // looked up.
    std::unordered_map<std::string, int> counts;
    for (const std::string& lemma : lemmatizeAll(tokenize(chapters[c]->text))) ++counts[lemma];
    for (size_t w = 0; w < words; ++w) {
      const auto it = counts.find(topWords[w].lemma);
      if (it != counts.end()) series[w][c] = it->second;
    }
  }
  return series;
}

std::vector<SentimentPoint> sentimentArc(std::u16string_view fullText, const std::vector<ChapterText>& chapters) {
  if (chapters.empty()) return {{"Full text", scoreSentiment(tokenize(fullText))}};
  // Empty chapters are kept here, unlike in chaptersWithText, so arc points and chapterNLP entries
  // need not share indexes.
  const size_t n = std::min(chapters.size(), kMaxChapters);
  return buildSentimentArc({chapters.begin(), chapters.begin() + static_cast<long>(n)});
}

// The sample's type-token ratio is taken over its first 2,000 lemmas, the
// whole text's over all of its lemmas: the ratio falls as a text grows, so a
// whole-book figure must count the whole book.
void measureSample(AnalysisResult& r, std::u16string_view sample, const std::vector<std::string>& tokens,
                   const std::vector<std::string>& lemmas, size_t ttrLemmaCap) {
  r.totalTokens = tokens.size();
  r.uniqueWords = std::unordered_set<std::string_view>(lemmas.begin(), lemmas.end()).size();
  r.rankedWords = rankWords(tokens, lemmas);
  r.topWords.assign(r.rankedWords.begin(),
                    r.rankedWords.begin() + static_cast<long>(std::min(r.rankedWords.size(), kMaxTopWords)));
  r.hapax = static_cast<size_t>(
      std::count_if(r.rankedWords.begin(), r.rankedWords.end(), [](const WordEntry& e) { return e.count == 1; }));
  r.sentences = countSentences(sample);
  // countSentences returns at least 1, so this never divides by zero. 1,000 tokens in 60 sentences
  // give 16.67, stored as 17.
  r.avgSentLen = static_cast<long>(js::mathRound(static_cast<double>(r.totalTokens) / r.sentences));
  r.ttr = js::roundTo(typeTokenRatio(lemmas, ttrLemmaCap), 3);
  r.ld = js::roundTo(lexicalDensity(tokens), 3);
  const Readability figures = measureReadability(tokens.size(), r.sentences, estimateSyllables(tokens));
  r.fkGrade = figures.fkGrade;
  r.fleschEase = figures.fleschEase;
}

}  // namespace

bool isLongEnoughToAnalyse(std::u16string_view fullText) { return js::trim(fullText).size() >= kMinTrimmedLength; }

std::optional<AnalysisResult> analyzeText(std::u16string_view fullText, const std::vector<ChapterText>& chapters,
                                          const AnalysisOptions& options) {
  if (!isLongEnoughToAnalyse(fullText)) return std::nullopt;
  StageCounter stages(options.progress);
  AnalysisResult r;
  // wholeText lifts these two caps and the lemma cap below; the chapter limits stay as they are.
  const size_t sampleLength = options.wholeText ? fullText.size() : kSampleLength;
  const size_t entityLength = options.wholeText ? fullText.size() : kEntityTextLength;
  const std::u16string_view sample = js::prefix(fullText, sampleLength);
  // prefix returns the full text when it is shorter than the cap, so equal sizes mean nothing was
  // cut.
  r.sampled = sample.size() < fullText.size();
  r.mostlyNonLatin = mostlyNonLatin(sample);
  const auto tokens = tokenize(sample);
  const auto lemmas = lemmatizeAll(tokens);
  measureSample(r, sample, tokens, lemmas, options.wholeText ? lemmas.size() : kTtrLemmaCap);
  stages.done();

  const auto measured = chaptersWithText(chapters);
  for (const ChapterText* chapter : measured) r.chapterNLP.push_back(measureChapter(*chapter));
  r.keywordSeries = keywordSeries(r.topWords, measured);
  stages.done();

  r.entities = extractEntitiesHeuristic(js::prefix(fullText, entityLength));
  stages.done();
  r.themes = extractThemes(tokens, lemmas);
  r.focusAreas = extractFocusAreas(tokens);
  stages.done();
  r.sentimentArc = sentimentArc(fullText, chapters);
  r.nounPhrases = extractNounPhrases(tokens, lemmas, kMaxNounPhrases);
  stages.done();
  return r;
}

}  // namespace pelio::analysis
