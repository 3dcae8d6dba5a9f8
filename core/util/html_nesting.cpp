/*
 * Measures nesting by scanning for tags without building a tree, so a document can be turned down
 * before Gumbo parses it. The scan keeps a count of open tags for each name and their total, and
 * stops at the first start tag past the limit.
 */
#include "util/html_nesting.hpp"

#include <cctype>
#include <functional>
#include <map>
#include <string>

#include "util/ascii.hpp"

namespace pelio::util {
namespace {

// Elements that never hold content or whose end tag the parser implies when
// the next one starts: they do not deepen the tree.
bool leaves_depth_unchanged(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "area", "base", "br", "col", "colgroup", "dd", "dt", "embed", "hr", "img", "input", "li", "link", "meta",
      "optgroup", "option", "p", "param", "rp", "rt", "source", "tbody", "td", "tfoot", "th", "thead", "tr",
      "track", "wbr"};
  for (const std::string_view known : kNames) {
    if (name == known) return true;
  }
  return false;
}

}  // namespace

std::optional<size_t> html_nesting_breach(std::string_view html, size_t limit) {
  // `depth` is the sum of these counts. An end tag with no open partner changes neither, which
  // also keeps the unsigned counts from wrapping below zero.
  std::map<std::string, size_t, std::less<>> open;
  size_t depth = 0;
  for (size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    const bool closing = at + 1 < html.size() && html[at + 1] == '/';
    size_t begin = at + (closing ? 2 : 1);
    size_t end = begin;
    while (end < html.size() && std::isalnum(static_cast<unsigned char>(html[end]))) ++end;
    if (end == begin) continue;  // comment, declaration, stray "<"
    // Lower-cased so that "<DIV>" and "</div>" pair up.
    const std::string name = ascii_lower(html.substr(begin, end - begin));
    if (leaves_depth_unchanged(name)) continue;
    const size_t tag_end = html.find('>', end);
    const bool self_closing = tag_end != std::string_view::npos && tag_end > 0 && html[tag_end - 1] == '/';
    if (closing) {
      // Order is not checked: "<b><i></b>" closes b and leaves a depth of 1.
      auto it = open.find(name);
      if (it != open.end() && it->second > 0) {
        --it->second;
        --depth;
      }
    } else if (!self_closing) {
      ++open[name];
      // With a limit of 2, "<b><i><u>" returns 6, the offset of "<u>".
      if (++depth > limit) return at;
    }
  }
  return std::nullopt;
}

bool html_nesting_exceeds(std::string_view html, size_t limit) { return html_nesting_breach(html, limit).has_value(); }

GumboOptions html_options_without_errors() {
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  return options;
}

}  // namespace pelio::util
