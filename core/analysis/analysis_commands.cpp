/*
 * Connects JSON commands to the text analysis. A handler reads its arguments through the small
 * helpers at the top, converts UTF-8 text to UTF-16 where the analysis works on UTF-16, calls the
 * analysis and shapes the result as JSON again. Argument errors detected here are thrown as
 * CommandError, and the chapter parser's std::invalid_argument is translated into it. Only
 * nlp_analyze uses the context, to emit progress events.
 */
#include "analysis/analysis_commands.hpp"

#include "analysis/analysis_json.hpp"
#include "analysis/text_analysis.hpp"
#include "analysis/word_count.hpp"
#include "analysis/word_forms.hpp"
#include "analysis/word_tools.hpp"
#include "util/utf.hpp"

namespace pelio::analysis {
namespace {

using shell::CommandError;
using shell::Json;

std::u16string textArg(const Json& args, std::string_view key) {
  return util::utf8_to_utf16(shell::require_string(args, key));
}

Json rangesJson(const std::vector<TextRange>& ranges) {
  Json out = Json::array();
  for (const TextRange& r : ranges) out.push_back(Json::array({r.begin, r.end}));
  return out;
}

// The text goes out as UTF-8, but pos and marks are passed on unconverted. They count UTF-16
// units, so they must not be used as byte offsets into the UTF-8 text: "é" is one unit but two
// bytes.
Json linesJson(const std::vector<SentenceLine>& lines) {
  Json out = Json::array();
  for (const SentenceLine& l : lines)
    out.push_back({{"text", util::utf16_to_utf8(l.text)}, {"pos", l.pos}, {"marks", rangesJson(l.marks)}});
  return out;
}

std::vector<std::u16string> namesArg(const Json& args) {
  std::vector<std::u16string> names;
  const auto it = args.find("entities");
  // A missing or null list means no names, while one element that is not a string rejects the
  // whole list.
  if (it == args.end() || it->is_null()) return names;
  if (!it->is_array()) throw CommandError("'entities' must be a list of names");
  for (const Json& name : *it) {
    if (!name.is_string()) throw CommandError("'entities' must be a list of names");
    names.push_back(util::utf8_to_utf16(name.get_ref<const std::string&>()));
  }
  return names;
}

bool flagArg(const Json& args, const char* key) {
  const auto it = args.find(key);
  // Missing and null both read as false; numbers and strings are refused rather than converted.
  if (it == args.end() || it->is_null()) return false;
  if (!it->is_boolean()) throw CommandError(std::string("'") + key + "' must be true or false");
  return it->get<bool>();
}

// Stage progress as "nlp-progress" {runId, done, total} events, for callers
// that name their run.
std::function<void(int, int)> progressEvents(const Json& args, shell::CoreContext& context) {
  const auto it = args.find("runId");
  // A runId that is not a string turns progress off instead of failing the command. The empty
  // function returned here means "no callback".
  if (it == args.end() || !it->is_string()) return {};
  // runId is copied so that the callback does not depend on args, but context is held by reference
  // and must outlive the callback.
  return [&context, runId = it->get<std::string>()](int done, int total) {
    context.emit("nlp-progress", {{"runId", runId}, {"done", done}, {"total", total}});
  };
}

Json analyze(const Json& args, shell::CoreContext& context) {
  std::vector<ChapterText> chapters;
  try {
    // An absent key becomes a null value, which the parser reads as an empty chapter list.
    chapters = chaptersFromJson(args.contains("chapters") ? args.at("chapters") : Json());
  } catch (const std::invalid_argument& e) {
    throw CommandError(e.what());
  }
  const AnalysisOptions options{flagArg(args, "whole"), progressEvents(args, context)};
  const auto result = analyzeText(textArg(args, "text"), chapters, options);
  return result ? toJson(*result) : Json();
}

Json concordance(const Json& args) {
  size_t limit = 100;
  if (args.contains("limit")) {
    const Json& value = args["limit"];
    // Floats such as 3.0 and an explicit null are refused too. An unsigned value too large for
    // long long turns negative in the conversion and is refused with the negatives.
    if (!value.is_number_integer() || value.get<long long>() < 0)
      throw CommandError("'limit' must be a whole number, 0 or more");
    limit = value.get<size_t>();
  }
  const Concordance c = buildConcordance(textArg(args, "text"), textArg(args, "word"), limit);
  return {{"word", c.word}, {"lemma", c.lemma}, {"total", c.total}, {"lines", linesJson(c.lines)}};
}

Json entityMentions(const Json& args) {
  const EntityMentions m = findEntityMentions(textArg(args, "text"), textArg(args, "name"), namesArg(args));
  Json companions = Json::array();
  for (const Companion& c : m.companions) companions.push_back({{"name", c.name}, {"count", c.count}});
  return {{"name", m.name}, {"mentions", linesJson(m.mentions)}, {"companions", companions}};
}

}  // namespace

void register_analysis_commands(shell::CommandRegistry& registry, shell::CoreContext& context) {
  // The handler keeps a reference to context, so context must live as long as this command can be
  // called.
  registry.add("nlp_analyze", [&context](const Json& args) { return analyze(args, context); });
  registry.add("word_count", [](const Json& args) -> Json { return countWords(textArg(args, "text")); });
  registry.add("word_info", [](const Json& args) -> Json {
    const std::string word = shell::require_string(args, "word");
    return {{"lemma", lemmatize(word)}, {"pos", std::string(posName(getPOS(word)))}};
  });
  registry.add("word_occurrences", [](const Json& args) -> Json {
    return wordOccurrences(textArg(args, "text"), textArg(args, "word"));
  });
  registry.add("concordance", concordance);
  registry.add("entity_mentions", entityMentions);
}

}  // namespace pelio::analysis
