/*
 * Chooses a section by scoring a book's title and file name against the seed words of each theme
 * in analysis::THEME_SEEDS. The text is lowercased and cut into a set of tokens, and a theme gains
 * one point per seed found there. The file type is looked at only when no seed matches.
 */
#include "library/auto_theme.hpp"

#include <set>

#include "analysis/word_lists.hpp"
#include "util/ascii.hpp"

namespace pelio::library {
namespace {

bool is_token_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::set<std::string, std::less<>> tokens_of(const std::string& lower) {
  // Being a set, it counts a word repeated in title and file name once.
  std::set<std::string, std::less<>> tokens;
  std::string current;
  for (const char c : lower) {
    if (is_token_char(c)) {
      current.push_back(c);
    } else if (!current.empty()) {
      tokens.insert(std::move(current));
      // A moved-from string has no specified content, so it is emptied before the next token.
      current.clear();
    }
  }
  if (!current.empty()) tokens.insert(std::move(current));
  return tokens;
}

}  // namespace

std::string automatic_theme(std::string_view title, std::string_view name, std::string_view file_type) {
  std::string joined(title);
  // The space keeps the title's last word from fusing with the name's first.
  joined.push_back(' ');
  joined.append(name);
  const auto tokens = tokens_of(util::ascii_lower(joined));
  std::string_view best;
  size_t best_score = 0;
  for (const auto& theme : analysis::THEME_SEEDS) {
    size_t score = 0;
    for (const auto seed : theme.seeds) score += tokens.contains(seed) ? 1 : 0;
    if (score > best_score) {
      best_score = score;
      best = theme.theme;
    }
  }
  if (best_score > 0) return std::string(best);
  const std::string type = util::ascii_lower(file_type);
  if (type == "epub") return "Fiction & Literature";
  if (type == "pdf") return "Documents & Research";
  return "Uncategorised";
}

}  // namespace pelio::library
