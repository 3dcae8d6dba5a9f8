/*
 * Runs the analysis commands by name through a command registry, with JSON in and JSON out, as a
 * caller of the registry would. The fixture registers the commands on a context whose event
 * callback appends to a JSON array, so a test can check both the returned value and the progress
 * events sent on the way. Expected figures are small enough to count by hand from the text in each
 * call.
 */
#include "analysis/analysis_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace pelio::analysis {
namespace {

using shell::Json;

// Member order matters: context_ is built from home_ and its callback writes to events_, so both
// are declared before it, and registry_ is destroyed before the context its commands were
// registered with. The process id in the path keeps test processes that run at once out of each
// other's folders.
class AnalysisCommands : public ::testing::Test {
 protected:
  AnalysisCommands()
      : home_(std::filesystem::temp_directory_path() / ("pelio-analysis-" + std::to_string(::getpid()))),
        context_(shell::AppPaths{home_ / "data", home_ / "config", home_ / "books", home_ / "print"},
                 [this](const std::string& name, const Json& payload) { events_.push_back({{name, payload}}); }) {
    register_analysis_commands(registry_, context_);
  }
  ~AnalysisCommands() override { std::filesystem::remove_all(home_); }

  Json call(const std::string& name, const Json& args) { return registry_.invoke(name, args); }

  std::filesystem::path home_;
  // Each entry is an object with the event's name as its single key, which is why tests read
  // event["nlp-progress"].
  Json events_ = Json::array();
  shell::CoreContext context_;
  shell::CommandRegistry registry_;
};

TEST_F(AnalysisCommands, AnalyzeReturnsTheResultWithThePageFieldNames) {
  const Json result = call("nlp_analyze", {{"text", "The quiet river flows slowly. Children play beside it every "
                                                    "summer. The river flows."},
                                           {"chapters", Json::array({{{"title", "One"}, {"text", "river joy"}}})}});
  const Json& nlp = result.at("nlp");
  for (const char* field : {"totalTokens", "uniqueWords", "sentences", "avgSentLen", "ttr", "ld", "fkGrade",
                            "fleschEase", "hapax", "topWords", "chapterNLP", "entities", "themes", "focusAreas",
                            "sentimentArc", "nounPhrases"})
    EXPECT_TRUE(nlp.contains(field)) << field;
  // 5 + 6 + 3 words in the three sentences.
  EXPECT_EQ(nlp["totalTokens"], 14);
  EXPECT_EQ(nlp["topWords"][0], Json::array({"river", {{"count", 2}, {"pos", "NOUN"}}}));
  EXPECT_EQ(nlp["chapterNLP"][0], Json({{"title", "One"}, {"ttr", 1.0}, {"ld", 1.0}, {"words", 2}}));
  EXPECT_EQ(nlp["sentimentArc"], Json::array({{{"title", "One"}, {"score", 1.0}}}));
  EXPECT_EQ(result["wordFreqMap"]["flow"], Json({{"count", 2}, {"pos", "NOUN"}}));
  // "river" and "flow" both occur twice; "river" appears first in the text and so takes rank 1.
  EXPECT_EQ(result["wordRankMap"]["river"], 1);
  EXPECT_EQ(result["wordRankMap"]["flow"], 2);
  EXPECT_EQ(result["keywordSparklines"]["river"], Json::array({1}));
}

TEST_F(AnalysisCommands, ShortTextGivesNullAndBadArgumentsFail) {
  EXPECT_TRUE(call("nlp_analyze", {{"text", "   too short   "}}).is_null());
  EXPECT_THROW(call("nlp_analyze", {{"chapters", Json::array()}}), std::exception);
  // Sixty characters are enough text to analyze, so the call has to fail because chapters is a
  // number.
  EXPECT_THROW(call("nlp_analyze", {{"text", std::string(60, 'x')}, {"chapters", 3}}), std::exception);
}

// The text is 1,000 x 44 = 44,000 units, longer than the 40,000 a normal run measures, so only the
// second call covers it all: 8 words x 1,000 = 8,000 tokens. Only the call with whole set sends
// events, and each carries the caller's runId.
TEST_F(AnalysisCommands, WholeBookRunNamesItsRunInProgressEvents) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "The quiet river flows slowly past the mill. ";
  const Json sampled = call("nlp_analyze", {{"text", text}});
  EXPECT_EQ(sampled["nlp"]["sampled"], true);
  EXPECT_EQ(sampled["nlp"]["mostlyNonLatin"], false);
  EXPECT_TRUE(events_.empty());

  const Json whole = call("nlp_analyze", {{"text", text}, {"whole", true}, {"runId", "r7"}});
  EXPECT_EQ(whole["nlp"]["sampled"], false);
  EXPECT_EQ(whole["nlp"]["totalTokens"], 8000);
  ASSERT_FALSE(events_.empty());
  for (const Json& event : events_) EXPECT_EQ(event["nlp-progress"]["runId"], "r7");
  EXPECT_EQ(events_.back()["nlp-progress"], Json({{"runId", "r7"}, {"done", 5}, {"total", 5}}));
  EXPECT_THROW(call("nlp_analyze", {{"text", text}, {"whole", "yes"}}), std::exception);
}

TEST_F(AnalysisCommands, WordTools) {
  EXPECT_EQ(call("word_count", {{"text", "It\xE2\x80\x99s a well-known fact, 2024."}}), 3);
  EXPECT_EQ(call("word_count", {{"text", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"}}), 2);
  EXPECT_EQ(call("word_info", {{"word", "running"}}), Json({{"lemma", "run"}, {"pos", "VERB"}}));
  // Offsets of whole words in any letter case: the "cat" inside "concat", at 12, is not reported.
  EXPECT_EQ(call("word_occurrences", {{"text", "Cat cat, concat cat."}, {"word", "cat"}}), Json::array({0, 4, 16}));
  const Json concordance =
      call("concordance", {{"text", "A cat sat on the mat. Another cat ran off. Cats!"}, {"word", "Cat"}, {"limit", 1}});
  // The limit of 1 shortens the lines but not the total. "Cats" is no match, and the mark {2, 5}
  // gives the start and the end just past "cat".
  EXPECT_EQ(concordance["total"], 2);
  EXPECT_EQ(concordance["lines"], Json::array({{{"text", "A cat sat on the mat."}, {"pos", 0}, {"marks", {{2, 5}}}}}));
  const Json mentions = call("entity_mentions", {{"text", "Jane met Tom. Tom left. Jane slept."},
                                                 {"name", "jane"},
                                                 {"entities", {"Tom", "Jane"}}});
  // The name comes back as spelled in the entities list, not as typed. Tom counts once as a
  // companion because only the first sentence holds both names.
  EXPECT_EQ(mentions["name"], "Jane");
  EXPECT_EQ(mentions["mentions"].size(), 2u);
  EXPECT_EQ(mentions["companions"], Json::array({{{"name", "Tom"}, {"count", 1}}}));
}

}  // namespace
}  // namespace pelio::analysis
