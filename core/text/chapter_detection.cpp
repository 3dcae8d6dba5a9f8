#include "text/chapter_detection.hpp"

#include "text/js_text.hpp"
#include "util/utf.hpp"

namespace pelio::text {
namespace {

constexpr size_t kNoMatch = std::u16string_view::npos;

class HeadingScanner {
 public:
  explicit HeadingScanner(std::u16string_view text) : t_(text) {}

  // End of the heading that starts at line start `p`, or kNoMatch.
  size_t match_at(size_t p) const {
    const char16_t c = t_[p];
    if (c == u'c') return keyword_line(p, u"chapter", &is_word_char);
    if (c == u'p') return keyword_line(p, u"part", &is_word_char);
    if (c == u's') return keyword_line(p, u"section", &is_ascii_digit);
    if (is_ascii_digit(c)) return numbered_line(p);
    if (is_ascii_upper(c)) return capitals_line(p);
    return kNoMatch;
  }

  bool is_line_start(size_t p) const { return p == 0 || is_line_terminator(t_[p - 1]); }

  size_t next_line_start(size_t p) const {
    while (p < t_.size() && !is_line_terminator(t_[p])) ++p;
    return p < t_.size() ? p + 1 : t_.size();
  }

 private:
  size_t skip(size_t p, bool (*cls)(char16_t)) const {
    while (p < t_.size() && cls(t_[p])) ++p;
    return p;
  }
  static bool is_space(char16_t c) { return is_js_space(c); }
  static bool not_line_end(char16_t c) { return !is_line_terminator(c); }

  // keyword \s+ <one or more of cls> .*
  size_t keyword_line(size_t p, std::u16string_view keyword, bool (*cls)(char16_t)) const {
    if (t_.substr(p, keyword.size()) != keyword) return kNoMatch;
    size_t q = p + keyword.size();
    const size_t after_space = skip(q, &is_space);
    if (after_space == q) return kNoMatch;
    q = skip(after_space, cls);
    if (q == after_space) return kNoMatch;
    return skip(q, &not_line_end);
  }

  // \d+ \. \s+ [A-Z] .{3,60}
  size_t numbered_line(size_t p) const {
    size_t q = skip(p, &is_ascii_digit);
    if (q >= t_.size() || t_[q] != u'.') return kNoMatch;
    const size_t after_dot = q + 1;
    q = skip(after_dot, &is_space);
    if (q == after_dot || q >= t_.size() || !is_ascii_upper(t_[q])) return kNoMatch;
    const size_t rest = q + 1;
    size_t n = 0;
    while (n < 60 && rest + n < t_.size() && !is_line_terminator(t_[rest + n])) ++n;
    return n >= 3 ? rest + n : kNoMatch;
  }

  // [A-Z] [A-Z\s]{4,40} $   (the longest repetition that ends at a line end)
  size_t capitals_line(size_t p) const {
    const size_t rest = p + 1;
    size_t run = 0;
    while (run < 40 && rest + run < t_.size() && (is_ascii_upper(t_[rest + run]) || is_js_space(t_[rest + run])))
      ++run;
    for (size_t k = run; k >= 4; --k) {
      const size_t end = rest + k;
      if (end == t_.size() || is_line_terminator(t_[end])) return end;
    }
    return kNoMatch;
  }

  std::u16string_view t_;
};

std::string heading_title(std::u16string_view matched) {
  return util::utf16_to_utf8(cut_units(trim_js(matched), kChapterTitleUnits));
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
    p = scanner.is_line_start(end) ? end : scanner.next_line_start(end);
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

std::vector<Chapter> detect_chapters(std::u16string_view text) {
  const std::vector<TextSpan> matches = find_heading_matches(text);
  if (matches.size() < 2) return word_sections(text);
  std::vector<Chapter> chapters;
  chapters.reserve(matches.size());
  for (size_t i = 0; i < matches.size(); ++i) {
    const size_t end = i + 1 < matches.size() ? matches[i + 1].start : text.size();
    const auto& m = matches[i];
    chapters.push_back({heading_title(text.substr(m.start, m.end - m.start)), m.start, end, std::nullopt});
  }
  return chapters;
}

}  // namespace pelio::text
