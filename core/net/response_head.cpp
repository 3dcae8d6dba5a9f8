/*
 * Turns header lines, fed one at a time, into a reason phrase and a header list. The in_head_ flag
 * carries the state between calls: a status line opens a head and clears what an earlier one left,
 * and a blank line closes it, after which field lines are dropped until the next status line.
 */
#include "net/response_head.hpp"

namespace pelio::net {
namespace {

constexpr std::string_view kWhitespace = " \t";

std::string_view trim(std::string_view text, std::string_view chars) {
  const auto first = text.find_first_not_of(chars);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(chars);
  return text.substr(first, last - first + 1);
}

std::string_view strip_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

void ResponseHeadParser::feed(std::string_view raw_line) {
  const std::string_view line = strip_line_end(raw_line);
  // Tested before in_head_, since a new head may follow one that a blank line has closed, as a
  // final 200 follows a 100.
  if (line.starts_with("HTTP/")) {
    start_response(line);
  } else if (line.empty()) {
    in_head_ = false;
  } else if (in_head_) {
    add_field(line);
  }
}

void ResponseHeadParser::start_response(std::string_view status_line) {
  headers_.clear();
  status_text_.clear();
  in_head_ = true;
  // "HTTP/1.1 404 Not Found": the reason is everything after the code.
  const auto code_start = status_line.find(' ');
  if (code_start == std::string_view::npos) return;
  const auto reason_start = status_line.find(' ', code_start + 1);
  if (reason_start == std::string_view::npos) return;
  status_text_ = trim(status_line.substr(reason_start + 1), kWhitespace);
}

void ResponseHeadParser::add_field(std::string_view line) {
  // A folded line carries on the previous value: "a" followed by a line "  b" gives "a b".
  const bool continuation = line.front() == ' ' || line.front() == '\t';
  if (continuation) {
    if (headers_.empty()) return;
    std::string& value = headers_.back().second;
    const auto more = trim(line, kWhitespace);
    if (!value.empty() && !more.empty()) value += ' ';
    value += more;
    return;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return;
  // Splitting at the first colon leaves later ones, as in a time of day, in the value.
  headers_.emplace_back(std::string(trim(line.substr(0, colon), kWhitespace)),
                        std::string(trim(line.substr(colon + 1), kWhitespace)));
}

bool is_null_body_status(long status) {
  return (status >= 100 && status < 200) || status == 204 || status == 205 || status == 304;
}

}  // namespace pelio::net
