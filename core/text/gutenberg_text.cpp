/*
 * Walks a UTF-16 text line by line to find where the book proper lies and what its title is. Both
 * searches use one line reader, which reports offsets into the original text, so the body comes
 * back as a span and not a copy. They share the marker test too, so the title search never goes
 * past the line that opens the body.
 */
#include "text/gutenberg_text.hpp"

#include "text/js_text.hpp"
#include "util/utf.hpp"

namespace pelio::text {
namespace {

constexpr size_t kHeaderLines = 200;
constexpr size_t kMaxTitleUnits = 200;

// The lines of a text, one at a time, with where each starts.
class Lines {
 public:
  explicit Lines(std::u16string_view text) : text_(text) {}

  // The next line (without its terminator), or nullopt at the end.
  std::optional<std::u16string_view> next() {
    if (next_ >= text_.size()) return std::nullopt;
    start_ = next_;
    size_t end = start_;
    while (end < text_.size() && !is_line_terminator(text_[end])) ++end;
    next_ = end;
    // CR LF counts as one terminator: in "a\r\nb" the first line ends at 1 and the next starts at
    // 3.
    if (next_ < text_.size()) next_ += (text_[next_] == u'\r' && next_ + 1 < text_.size() && text_[next_ + 1] == u'\n') ? 2 : 1;
    return text_.substr(start_, end - start_);
  }
  size_t start() const { return start_; }  // of the line last read
  size_t next_start() const { return next_; }

 private:
  std::u16string_view text_;
  size_t start_ = 0;
  size_t next_ = 0;
};

// `words` must be lower case, since only the line's letters are folded. Blanks after the asterisks
// are optional.
bool starts_with_marker(std::u16string_view line, std::u16string_view words) {
  size_t i = 0;
  while (i < line.size() && line[i] == u'*') ++i;
  if (i < 3) return false;
  while (i < line.size() && line[i] == u' ') ++i;
  const std::u16string_view rest = line.substr(i);
  if (rest.size() < words.size()) return false;
  for (size_t k = 0; k < words.size(); ++k) {
    const char16_t c = rest[k];
    const char16_t lower = is_ascii_upper(c) ? static_cast<char16_t>(c + 32) : c;
    if (lower != words[k]) return false;
  }
  return true;
}

}  // namespace

TextSpan gutenberg_body(std::u16string_view text) {
  TextSpan body{0, text.size()};
  bool started = false;
  Lines lines(text);
  while (const auto line = lines.next()) {
    if (!started && starts_with_marker(*line, u"start of")) {
      body.start = lines.next_start();
      // From here an end marker counts; an earlier one is ignored. Without one the body runs to
      // the end of the text.
      started = true;
    } else if (started && starts_with_marker(*line, u"end of")) {
      body.end = lines.start();
      break;
    }
  }
  return body;
}

std::optional<std::string> title_from_header(std::u16string_view text) {
  constexpr std::u16string_view kKey = u"Title:";
  std::u16string title;
  bool in_title = false;
  Lines lines(text);
  size_t count = 0;
  while (const auto line = lines.next()) {
    if (++count > kHeaderLines || starts_with_marker(*line, u"start of")) break;
    const bool indented = !line->empty() && is_js_space(line->front());
    if (in_title && indented && !trim_js(*line).empty()) {
      title += u' ';
      title += trim_js(*line);
      continue;
    }
    if (in_title) break;
    if (line->starts_with(kKey)) {
      title = trim_js(line->substr(kKey.size()));
      // An empty value keeps the search going, so a later "Title:" line can still supply the
      // title.
      in_title = !title.empty();
    }
  }
  if (title.empty()) return std::nullopt;
  return util::utf16_to_utf8(cut_units(title, kMaxTitleUnits));
}

}  // namespace pelio::text
