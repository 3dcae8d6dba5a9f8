#pragma once
#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"

namespace pelio::analysis {

// Bridge commands of the text analysis (texts in, JSON out; offsets count
// UTF-16 code units):
//   nlp_analyze {text, chapters:[{title,text}], whole?, runId?}
//                                             -> {nlp, wordFreqMap, wordRankMap,
//                                                 keywordSparklines} | null (text too short);
//                                                whole measures the whole text, not its
//                                                first part; with a runId, emits
//                                                "nlp-progress" {runId, done, total}
//   word_count {text}                         -> number of words (Unicode word boundaries)
//   word_info {word}                          -> {lemma, pos}
//   word_occurrences {text, word}             -> [start offsets of whole-word matches]
//   concordance {text, word, limit?}          -> {word, lemma, total, lines:[{text, pos, marks}]}
//   entity_mentions {text, name, entities}    -> {name, mentions:[{text, pos, marks}],
//                                                 companions:[{name, count}]}
void register_analysis_commands(shell::CommandRegistry& registry, shell::CoreContext& context);

}  // namespace pelio::analysis
