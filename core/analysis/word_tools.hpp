#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Text look-ups behind the word tooltip, the concordance and the entity page.
// Every offset counts UTF-16 code units of the text given.
namespace pelio::analysis {

struct TextRange {
  size_t begin = 0;
  size_t end = 0;
};

// Whole-word, case-insensitive occurrences of any of the words (tried in
// order at each position), left to right and non-overlapping.
std::vector<TextRange> findWholeWords(std::u16string_view text, const std::vector<std::u16string>& words);

// Start offsets of the whole-word occurrences of `word`.
std::vector<size_t> wordOccurrences(std::u16string_view text, std::u16string_view word);

// A sentence shown by a word tool: its trimmed text, where that text starts in
// the full text, and the matched words inside it.
struct SentenceLine {
  std::u16string text;
  size_t pos = 0;
  std::vector<TextRange> marks;
};

struct Concordance {
  std::string word;   // the word lower-cased, only a-z and apostrophes kept
  std::string lemma;
  size_t total = 0;   // matching sentences
  std::vector<SentenceLine> lines;  // the first `limit` of them, in text order
};

// Sentences (split after . ! ? at white space, longer than 10) that use the
// word or its lemma as a whole word.
Concordance buildConcordance(std::u16string_view text, std::u16string_view word, size_t limit = 100);

struct Companion {
  std::string name;
  int count = 0;
};

struct EntityMentions {
  std::string name;                   // the entity's name as found in `entities`, else as asked
  std::vector<SentenceLine> mentions;  // in text order
  std::vector<Companion> companions;   // at most 8, most frequent first
};

// Sentences (a run of anything but . ! ? and the terminators after it) that
// name the entity as a whole word, and how often each other entity of the
// result shares such a sentence. `entities` are the result's entity names.
EntityMentions findEntityMentions(std::u16string_view text, std::u16string_view name,
                                  const std::vector<std::u16string>& entities);

}  // namespace pelio::analysis
