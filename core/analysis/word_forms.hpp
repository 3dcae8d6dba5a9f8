#pragma once
#include <string>
#include <string_view>

// Word-level heuristics: lemma, part of speech, syllables.
namespace pelio::analysis {

enum class PartOfSpeech { Noun, Verb, Adj, Adv, Func };

// "NOUN", "VERB", "ADJ", "ADV" or "FUNC".
std::string_view posName(PartOfSpeech pos);

// Irregular forms first, then suffix rules applied literally (so "agreed"
// gives "agre" and "wives" gives "wif"). Lengths count UTF-16 code units.
std::string lemmatize(std::string_view word);

// Stop word -> Func; then by suffix: -ly adverb, adjective suffixes, verb
// suffixes, else noun.
PartOfSpeech getPOS(std::string_view word);
bool isContentWord(std::string_view word);

// Vowel groups of the lower-cased word after dropping one final "e"; at least 1.
int countSyllables(std::string_view word);

}  // namespace pelio::analysis
