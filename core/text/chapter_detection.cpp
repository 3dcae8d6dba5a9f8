#include "text/chapter_detection.hpp"

#include <algorithm>

#include "text/gutenberg_text.hpp"
#include "text/js_text.hpp"
#include "util/utf.hpp"

namespace pelio::text {
namespace {

constexpr size_t kNoMatch = std::u16string_view::npos;

bool is_blank_char(char16_t c) { return is_js_space(c) && !is_line_terminator(c); }

// What an upper-case heading line may hold after its first capital.
bool is_capitals_char(char16_t c) {
  return is_ascii_upper(c) || is_ascii_digit(c) || is_blank_char(c) || c == u'.' || c == u',' || c == u'\'' ||
         c == u'-' || c == u':';
}

char16_t ascii_lower(char16_t c) { return is_ascii_upper(c) ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

// A heading is a whole line that stands alone: it begins the text or
// follows a blank line, and what matched runs to the end of its line.
class HeadingScanner {
 public:
  explicit HeadingScanner(std::u16string_view text) : t_(text) {}

  // End of the heading that starts at line start `p`, or kNoMatch.
  size_t match_at(size_t p) const {
    if (p >= t_.size() || !follows_blank_line(p)) return kNoMatch;
    const size_t end = pattern_end(p);
    return end != kNoMatch && is_line_end(end) ? end : kNoMatch;
  }

  size_t next_line_start(size_t p) const {
    while (p < t_.size() && !is_line_terminator(t_[p])) ++p;
    return p < t_.size() ? p + 1 : t_.size();
  }

 private:
  size_t pattern_end(size_t p) const {
    const char16_t c = ascii_lower(t_[p]);
    size_t end = kNoMatch;
    if (c == u'c') end = keyword_line(p, u"chapter", &is_word_char);
    else if (c == u'p') end = keyword_line(p, u"part", &is_word_char);
    else if (c == u's') end = keyword_line(p, u"section", &is_ascii_digit);
    if (end != kNoMatch) return end;
    if (is_ascii_digit(t_[p])) return numbered_line(p);
    if (is_ascii_upper(t_[p])) return capitals_line(p);
    return kNoMatch;
  }

  bool is_line_end(size_t p) const { return p == t_.size() || is_line_terminator(t_[p]); }

  // The text's first line, or the line before holds only blanks.
  bool follows_blank_line(size_t p) const {
    if (p == 0) return true;
    size_t q = p - 1;  // the terminator of the line before
    if (t_[q] == u'\n' && q > 0 && t_[q - 1] == u'\r') --q;
    for (; q > 0; --q) {
      const char16_t c = t_[q - 1];
      if (is_line_terminator(c)) return true;
      if (!is_blank_char(c)) return false;
    }
    return true;
  }

  size_t skip(size_t p, bool (*cls)(char16_t)) const {
    while (p < t_.size() && cls(t_[p])) ++p;
    return p;
  }
  static bool not_line_end(char16_t c) { return !is_line_terminator(c); }

  bool keyword_at(size_t p, std::u16string_view keyword) const {
    if (t_.size() - p < keyword.size()) return false;
    for (size_t i = 0; i < keyword.size(); ++i)
      if (ascii_lower(t_[p + i]) != keyword[i]) return false;
    return true;
  }

  // keyword (any case) blanks <one or more of cls> <rest of the line>
  size_t keyword_line(size_t p, std::u16string_view keyword, bool (*cls)(char16_t)) const {
    if (!keyword_at(p, keyword)) return kNoMatch;
    size_t q = p + keyword.size();
    const size_t after_space = skip(q, &is_blank_char);
    if (after_space == q) return kNoMatch;
    q = skip(after_space, cls);
    if (q == after_space) return kNoMatch;
    return skip(q, &not_line_end);
  }

  // digits "." blanks [A-Z] and 3 to 60 further characters
  size_t numbered_line(size_t p) const {
    size_t q = skip(p, &is_ascii_digit);
    if (q >= t_.size() || t_[q] != u'.') return kNoMatch;
    const size_t after_dot = q + 1;
    q = skip(after_dot, &is_blank_char);
    if (q == after_dot || q >= t_.size() || !is_ascii_upper(t_[q])) return kNoMatch;
    const size_t rest = q + 1;
    size_t n = 0;
    while (n < 60 && rest + n < t_.size() && !is_line_terminator(t_[rest + n])) ++n;
    return n >= 3 ? rest + n : kNoMatch;
  }

  // [A-Z] followed by 4 to 40 capitals, digits, blanks or . , ' - :
  size_t capitals_line(size_t p) const {
    const size_t rest = p + 1;
    size_t run = 0;
    while (run < 40 && rest + run < t_.size() && is_capitals_char(t_[rest + run])) ++run;
    return run >= 4 ? rest + run : kNoMatch;
  }

  std::u16string_view t_;
};

std::string heading_title(std::u16string_view matched) {
  return util::utf16_to_utf8(cut_units(trim_js(matched), kChapterTitleUnits));
}

// A heading's words as compared with another's: lower case, single blanks,
// without a closing full stop or colon ("CHAPTER I." = "Chapter I").
std::u16string heading_key(std::u16string_view heading) {
  std::u16string key;
  for (char16_t c : trim_js(heading)) {
    if (is_js_space(c)) {
      if (!key.empty() && key.back() != u' ') key += u' ';
    } else {
      key += ascii_lower(c);
    }
  }
  while (!key.empty() && (key.back() == u'.' || key.back() == u':' || key.back() == u' ')) key.pop_back();
  return key;
}

size_t count_words_in(std::u16string_view text) {
  size_t words = 0;
  for (size_t i = 0; i < text.size();) {
    while (i < text.size() && is_js_space(text[i])) ++i;
    if (i == text.size()) break;
    ++words;
    while (i < text.size() && !is_js_space(text[i])) ++i;
  }
  return words;
}

bool is_blank_between(std::u16string_view text, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (!is_js_space(text[i])) return false;
  return true;
}

// A book's own contents list ("CHAPTER I … Page 1", "CHAPTER II …") names
// the headings that come later. A heading followed by only a few words and
// found again further on is such an entry, not the start of a chapter.
constexpr size_t kListingEntryWords = 30;

std::vector<TextSpan> without_listed_headings(std::u16string_view text, const std::vector<TextSpan>& matches,
                                              size_t body_end) {
  std::vector<std::u16string> keys;
  keys.reserve(matches.size());
  for (const TextSpan& m : matches) keys.push_back(heading_key(text.substr(m.start, m.end - m.start)));
  std::vector<TextSpan> kept;
  for (size_t i = 0; i < matches.size(); ++i) {
    const size_t next = i + 1 < matches.size() ? matches[i + 1].start : body_end;
    const bool short_entry = count_words_in(text.substr(matches[i].end, next - matches[i].end)) < kListingEntryWords;
    const bool named_again = std::find(keys.begin() + static_cast<long>(i) + 1, keys.end(), keys[i]) != keys.end();
    if (!(short_entry && named_again)) kept.push_back(matches[i]);
  }
  return kept;
}

bool is_keyword_heading(std::u16string_view heading) {
  const std::u16string key = heading_key(heading);
  return is_ascii_digit(key.empty() ? u' ' : key[0]) || key.starts_with(u"chapter ") || key.starts_with(u"part ") ||
         key.starts_with(u"section ");
}

// Headings with nothing but white space between them ("DRACULA",
// "CHAPTER I", "JONATHAN HARKER'S JOURNAL") open one chapter together. It
// starts at the first and is named by the first chapter, part or section
// heading among them, else by the first.
struct HeadingGroup {
  size_t start = 0;
  TextSpan title;
};

std::vector<HeadingGroup> group_headings(std::u16string_view text, const std::vector<TextSpan>& headings) {
  std::vector<HeadingGroup> groups;
  bool named_by_keyword = false;
  size_t last_end = 0;
  for (const TextSpan& h : headings) {
    const bool keyword = is_keyword_heading(text.substr(h.start, h.end - h.start));
    if (!groups.empty() && is_blank_between(text, last_end, h.start)) {
      if (keyword && !named_by_keyword) groups.back().title = h;
      named_by_keyword = named_by_keyword || keyword;
    } else {
      groups.push_back({h.start, h});
      named_by_keyword = keyword;
    }
    last_end = h.end;
  }
  return groups;
}

}  // namespace

std::vector<TextSpan> find_heading_matches(std::u16string_view text) {
  const HeadingScanner scanner(text);
  std::vector<TextSpan> matches;
  size_t p = 0;
  while (p < text.size()) {
    const size_t end = scanner.match_at(p);
    if (end == kNoMatch) {
      p = scanner.next_line_start(p);
      continue;
    }
    matches.push_back({p, end});
    p = scanner.next_line_start(end);
  }
  return matches;
}

std::vector<Chapter> word_sections(std::u16string_view text, size_t words_per_section) {
  std::vector<Chapter> sections;
  std::u16string joined;
  size_t words = 0;
  size_t i = 0;
  size_t last_word_end = 0;
  const auto close_section = [&](size_t end) {
    sections.back().end = end;
    sections.back().text = util::utf16_to_utf8(joined);
    joined.clear();
    words = 0;
  };
  while (i < text.size()) {
    if (is_js_space(text[i])) {
      ++i;
      continue;
    }
    size_t word_end = i;
    while (word_end < text.size() && !is_js_space(text[word_end])) ++word_end;
    if (words == 0) {
      sections.push_back({"Section " + std::to_string(sections.size() + 1), i, i, std::nullopt});
    } else {
      joined += u' ';
    }
    joined.append(text.substr(i, word_end - i));
    i = last_word_end = word_end;
    if (++words == words_per_section) close_section(word_end);
  }
  if (words > 0) close_section(last_word_end);
  return sections;
}

std::vector<Chapter> heading_chapters(std::u16string_view text) {
  const TextSpan body = gutenberg_body(text);
  std::vector<TextSpan> matches;
  for (const TextSpan& m : find_heading_matches(text))
    if (m.start >= body.start && m.end <= body.end) matches.push_back(m);
  if (matches.size() < 2) return {};
  const std::vector<HeadingGroup> groups = group_headings(text, without_listed_headings(text, matches, body.end));
  if (groups.size() < 2) return {};
  std::vector<Chapter> chapters;
  chapters.reserve(groups.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    const size_t end = i + 1 < groups.size() ? groups[i + 1].start : body.end;
    chapters.push_back({heading_title(text.substr(groups[i].title.start, groups[i].title.end - groups[i].title.start)),
                        groups[i].start, end, std::nullopt});
  }
  return chapters;
}

std::vector<Chapter> detect_chapters(std::u16string_view text) {
  std::vector<Chapter> chapters = heading_chapters(text);
  return chapters.empty() ? word_sections(text) : chapters;
}

}  // namespace pelio::text
