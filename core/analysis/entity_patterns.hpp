#pragma once
#include <functional>
#include <string_view>
#include <vector>

// The name-finding patterns of the entity heuristics, written as scanners
// that reproduce a left-to-right, non-overlapping, backtracking regular
// expression search (ASCII letters, JavaScript `\s` and `\b`), in time linear
// in the text.
namespace pelio::analysis::entity_patterns {

using NameSink = std::function<void(std::u16string_view name)>;

// Maximal runs of characters other than . ! ? and line breaks, each with the
// terminators that follow it.
std::vector<std::u16string_view> splitSentences(std::u16string_view text);

// Mr/Mrs/Ms/Dr/Prof/Rev (optional full stop) or Miss, Sir, Lord, ... then one
// or two capitalised words.
void findTitledNames(std::u16string_view sentence, const NameSink& sink);
// Capital + 2..20 lower-case letters directly before 's.
void findPossessives(std::u16string_view sentence, const NameSink& sink);
// One or two capitalised words before said, asked, replied, ...
void findSpeakers(std::u16string_view sentence, const NameSink& sink);
// said, told, asked, ... (also as a word ending) before one or two capitalised words.
void findNamesAfterVerbs(std::u16string_view sentence, const NameSink& sink);
// Capitalised words ending in Company, University, Church, ... (whole match).
void findOrganisations(std::u16string_view sentence, const NameSink& sink);
// in, at, from, ... before one or two words of a capital and 2+ lower-case letters.
void findPlacesAfterPrepositions(std::u16string_view sentence, const NameSink& sink);
// Runs of 2..4 capitalised words, except one that starts with the sentence's
// leading capitalised word within its first 6 positions.
void findCapitalisedRuns(std::u16string_view sentence, const NameSink& sink);
// Whole words of 2..8 capitals, except common abbreviations.
void findAllCapsWords(std::u16string_view text, const NameSink& sink);

}  // namespace pelio::analysis::entity_patterns
