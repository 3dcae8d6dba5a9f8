/*
 * Makes a title from a file name or id in a fixed chain of steps: extension off, separators to
 * blanks, words split at case changes, last number dropped, whitespace collapsed, first letters
 * raised. Each step relies on the ones before it. Letters and digits are judged as ASCII, so other
 * bytes pass through these helpers unchanged.
 */
#include "epub/chapter_title.hpp"

#include <array>

#include "epub/text_whitespace.hpp"

namespace pelio::epub {
namespace {

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// A word character in the sense of regular expressions: ASCII only.
bool is_word(char c) { return is_lower(c) || is_upper(c) || is_digit(c) || c == '_'; }

// Only the text is lowered, so the suffix must be given in lower case.
bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    const char c = is_upper(tail[i]) ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
    if (c != suffix[i]) return false;
  }
  return true;
}

// Takes off one extension at most; a name that is nothing but an extension becomes empty.
std::string_view without_page_extension(std::string_view name) {
  for (const std::string_view extension : std::array<std::string_view, 4>{".html", ".htm", ".xhtml", ".xhtm"}) {
    if (ends_with_ignoring_case(name, extension)) return name.substr(0, name.size() - extension.size());
  }
  return name;
}

// A run of separators gives one blank: "part_-_two" becomes "part two".
std::string separators_to_blanks(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '-' || text[i] == '_') {
      while (i + 1 < text.size() && (text[i + 1] == '-' || text[i + 1] == '_')) ++i;
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

// "camelCase" -> "camel Case" and "ABCDef" -> "ABC Def".
std::string split_case_changes(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (i + 1 >= text.size()) continue;
    const bool lower_then_upper = is_lower(text[i]) && is_upper(text[i + 1]);
    // The last capital of a run belongs to the word after it: in "HTMLPage" the blank falls after
    // "L", because "P" is followed by a lower-case letter.
    const bool acronym_then_word =
        is_upper(text[i]) && is_upper(text[i + 1]) && i + 2 < text.size() && is_lower(text[i + 2]);
    if (lower_then_upper || acronym_then_word) out += ' ';
  }
  return out;
}

void drop_trailing_number_word(std::string& text) {
  size_t start = text.size();
  while (start > 0 && is_digit(text[start - 1])) --start;
  if (start == text.size()) return;
  // The number goes only when it stands alone: "chapter 12" loses it, "chapter12" keeps it, and a
  // bare "12" leaves nothing.
  if (start == 0 || !is_word(text[start - 1])) text.erase(start);
}

// Other letters stay as they are, and a letter after a digit starts no word, so "2nd" is
// unchanged.
void capitalise_words(std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (is_lower(text[i]) && (i == 0 || !is_word(text[i - 1]))) text[i] = static_cast<char>(text[i] - 'a' + 'A');
  }
}

}  // namespace

std::string clean_chapter_title(std::string_view name) {
  if (name.empty()) return {};
  // Separators must be blanks before the number is dropped: an underscore counts as a word
  // character, so "chapter_12" would otherwise keep its number.
  std::string title = split_case_changes(separators_to_blanks(without_page_extension(name)));
  drop_trailing_number_word(title);
  // Dropping the number leaves the blank before it, so whitespace is collapsed only now.
  title = collapse_whitespace(title);
  capitalise_words(title);
  return title;
}

}  // namespace pelio::epub
