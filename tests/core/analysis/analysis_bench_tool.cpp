// analysis_bench_tool <file> <runs>: runs the document analysis (as the
// nlp_analyze command does: UTF-8 text in, JSON result out) and the word
// count on the file's text `runs` times; prints the word count.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "analysis/analysis_json.hpp"
#include "analysis/text_analysis.hpp"
#include "analysis/tokenizer.hpp"
#include "util/utf.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <file> <runs>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  const int runs = std::stoi(argv[2]);
  size_t words = 0, resultSize = 0;
  for (int i = 0; i < runs; ++i) {
    const std::u16string units = pelio::util::utf8_to_utf16(text);
    const auto result = pelio::analysis::analyzeText(units, {});
    if (result) resultSize += pelio::analysis::toJson(*result).dump().size();
    words = pelio::analysis::countTokens(units);
  }
  std::cout << words << " words, " << resultSize / (runs > 0 ? runs : 1) << " bytes of result\n";
  return 0;
}
