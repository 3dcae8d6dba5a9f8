/*
 * Translates between the analysis structures and JSON in both directions. Outgoing, toJson builds
 * the lookup maps from the ranked words and the sparklines from the keyword series, and nlpJson
 * writes the remaining measures. Incoming, chaptersFromJson checks the shape of the chapter list
 * and converts its strings to UTF-16, throwing std::invalid_argument on a wrong type.
 */
#include "analysis/analysis_json.hpp"

#include <stdexcept>

#include "util/utf.hpp"

namespace pelio::analysis {
namespace {

using Json = nlohmann::json;

// Yields a two-element array, [lemma, {count, pos}], so the list of top words keeps its order; an
// object keyed by lemma would not.
Json wordEntryPair(const WordEntry& e) {
  Json data = {{"count", e.count}, {"pos", std::string(posName(e.pos))}};
  return Json::array({Json(e.lemma), std::move(data)});
}

Json nlpJson(const AnalysisResult& r) {
  Json nlp = {{"totalTokens", r.totalTokens}, {"uniqueWords", r.uniqueWords}, {"sentences", r.sentences},
              {"avgSentLen", r.avgSentLen},   {"ttr", r.ttr},                 {"ld", r.ld},
              {"fkGrade", r.fkGrade},         {"fleschEase", r.fleschEase},   {"hapax", r.hapax}};
  // The reference points into nlp, so the array is filled in place. The sections below work the
  // same way, each one filled before the next key is added.
  Json& top = nlp["topWords"] = Json::array();
  for (const WordEntry& e : r.topWords) top.push_back(wordEntryPair(e));
  Json& chapters = nlp["chapterNLP"] = Json::array();
  for (const ChapterMeasures& c : r.chapterNLP)
    chapters.push_back({{"title", c.title}, {"ttr", c.ttr}, {"ld", c.ld}, {"words", c.words}});
  Json& entities = nlp["entities"] = Json::array();
  for (const Entity& e : r.entities)
    entities.push_back({{"name", e.name}, {"count", e.count}, {"type", e.type}, {"score", e.score}});
  Json& themes = nlp["themes"] = Json::array();
  for (const Theme& t : r.themes) {
    Json words = Json::array();
    for (const ThemeWord& w : t.words) words.push_back({{"word", w.word}, {"count", w.count}});
    themes.push_back({{"theme", t.theme}, {"score", t.score}, {"strength", t.strength}, {"words", words}});
  }
  Json& focus = nlp["focusAreas"] = Json::array();
  for (const FocusArea& a : r.focusAreas)
    focus.push_back({{"domain", a.domain}, {"count", a.count}, {"pct", a.pct}, {"color", a.color}});
  Json& arc = nlp["sentimentArc"] = Json::array();
  for (const SentimentPoint& p : r.sentimentArc) arc.push_back({{"title", p.title}, {"score", p.score}});
  Json& phrases = nlp["nounPhrases"] = Json::array();
  for (const NounPhrase& p : r.nounPhrases) phrases.push_back({{"phrase", p.phrase}, {"count", p.count}});
  nlp["sampled"] = r.sampled;
  nlp["mostlyNonLatin"] = r.mostlyNonLatin;
  return nlp;
}

std::u16string stringField(const Json& object, const char* key) {
  const auto it = object.find(key);
  // Missing and null both read as empty text; any other type that is not a string is an error.
  if (it == object.end() || it->is_null()) return {};
  if (!it->is_string()) throw std::invalid_argument(std::string("Chapter field '") + key + "' must be text");
  return util::utf8_to_utf16(it->get_ref<const std::string&>());
}

}  // namespace

Json toJson(const AnalysisResult& r) {
  Json freq = Json::object();
  Json rank = Json::object();
  for (size_t i = 0; i < r.rankedWords.size(); ++i) {
    const WordEntry& e = r.rankedWords[i];
    // Both maps are keyed by lemma, so rankedWords should hold each lemma once: a repeated one
    // would overwrite the earlier count and rank.
    freq[e.lemma] = {{"count", e.count}, {"pos", std::string(posName(e.pos))}};
    // The rank comes from the position alone, so rankedWords must already be in rank order. The
    // entry at index 0 gets rank 1.
    rank[e.lemma] = i + 1;
  }
  Json sparklines = Json::object();
  // Series w belongs to topWords[w]. The two lists must run in the same order, and keywordSeries
  // must not be longer than topWords, or this reads past its end.
  for (size_t w = 0; w < r.keywordSeries.size(); ++w) sparklines[r.topWords[w].lemma] = r.keywordSeries[w];
  return {{"nlp", nlpJson(r)}, {"wordFreqMap", freq}, {"wordRankMap", rank}, {"keywordSparklines", sparklines}};
}

std::vector<ChapterText> chaptersFromJson(const Json& chapters) {
  std::vector<ChapterText> out;
  if (chapters.is_null()) return out;
  if (!chapters.is_array()) throw std::invalid_argument("'chapters' must be a list");
  out.reserve(chapters.size());
  for (const Json& c : chapters) {
    // One malformed chapter rejects the whole list, so no partial result is returned.
    if (!c.is_object()) throw std::invalid_argument("Each chapter must be an object with title and text");
    out.push_back({stringField(c, "title"), stringField(c, "text")});
  }
  return out;
}

}  // namespace pelio::analysis
