#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The one tokenizer of the system: the analysis, the document word count and
// the word tools all count words with it.
namespace pelio::analysis {

// Lower-cases the text (as JavaScript does), reads ‘ and ’ as apostrophes and
// keeps the runs of a-z, 0-9, apostrophe and hyphen that are longer than one
// character and hold a letter. Any other character separates words, so an
// accented letter splits a word, and so does a dash written as two or more
// hyphens.
std::vector<std::string> tokenize(std::u16string_view text);
std::vector<std::string> tokenize(std::string_view utf8);

// The number of tokens `tokenize` would return, without building them.
size_t countTokens(std::u16string_view text);

}  // namespace pelio::analysis
