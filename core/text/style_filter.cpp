/*
 * Reduces untrusted CSS to declarations whose property is listed and whose value contains none of
 * the forbidden fragments, and separately checks single paint values. filter_style strips
 * comments, splits what is left into declarations, then tests each on a trimmed lower-case copy.
 * What it writes is the lower-case property name with the value in its original case.
 */
#include "text/style_filter.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>
#include "util/ascii.hpp"

namespace pelio::text {
namespace {

// Names are compared whole and in lower case, so new entries must be lower case. The shorthands
// background and list-style, which can carry an image, are not listed, and neither is position.
constexpr std::array kAllowedProperties = {
    "background-color", "border", "border-bottom", "border-bottom-color", "border-bottom-style",
    "border-bottom-width", "border-collapse", "border-color", "border-left", "border-left-color",
    "border-left-style", "border-left-width", "border-radius", "border-right", "border-right-color",
    "border-right-style", "border-right-width", "border-spacing", "border-style", "border-top",
    "border-top-color", "border-top-style", "border-top-width", "border-width", "caption-side", "clear",
    "color", "direction", "display", "empty-cells", "float", "font", "font-family", "font-size",
    "font-stretch", "font-style", "font-variant", "font-weight", "height", "letter-spacing", "line-height",
    "list-style-position", "list-style-type", "margin", "margin-bottom", "margin-left", "margin-right",
    "margin-top", "max-height", "max-width", "min-height", "min-width", "opacity", "padding",
    "padding-bottom", "padding-left", "padding-right", "padding-top", "table-layout", "text-align",
    "text-decoration", "text-decoration-color", "text-decoration-line", "text-decoration-style",
    "text-indent", "text-shadow", "text-transform", "unicode-bidi", "vertical-align", "white-space",
    "width", "word-spacing", "writing-mode"};

// Matched as substrings of the lower-cased value, so even a quoted font name containing "image"
// drops its declaration. The backslash entry matters because a CSS escape can spell a word the
// other entries look for, as "\75rl" does for url.
constexpr std::array kForbiddenInValue = {"url", "image", "expression", "\\", "@", "<", "javascript", "attr(",
                                          "var(", "env("};

std::string_view trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string lower_trimmed(std::string_view s) {
  return util::ascii_lower(trimmed(s));
}

// Has to run before the split, or a semicolon inside a comment would end a declaration. Each
// comment becomes a space because CSS treats it as a break between tokens; an unclosed one
// discards the rest.
std::string without_comments(std::string_view css) {
  std::string out;
  for (size_t i = 0; i < css.size(); ++i) {
    if (css.substr(i, 2) == "/*") {
      const size_t close = css.find("*/", i + 2);
      if (close == std::string_view::npos) break;
      // Points at the closing slash, which the loop's own increment then steps past.
      i = close + 1;
      out += ' ';
      continue;
    }
    out += css[i];
  }
  return out;
}

// Splits at semicolons that are outside quotes and parentheses.
std::vector<std::string_view> declarations(std::string_view css) {
  // The pieces are views into `css`, so the caller has to keep that string alive while using them.
  std::vector<std::string_view> out;
  char quote = 0;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < css.size(); ++i) {
    const char c = css[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // Clamped so that a stray ")" cannot push the depth below zero, where later semicolons would
      // no longer split.
      depth = std::max(0, depth - 1);
    } else if (c == ';' && depth == 0) {
      out.push_back(css.substr(start, i - start));
      start = i + 1;
    }
  }
  // The last declaration needs no semicolon. After a trailing one this piece is empty, and
  // filter_style skips it for having no colon.
  out.push_back(css.substr(start));
  return out;
}

bool value_is_safe(const std::string& value) {
  if (value.empty()) return false;
  return std::none_of(kForbiddenInValue.begin(), kForbiddenInValue.end(),
                      [&](const char* bad) { return value.find(bad) != std::string::npos; });
}

}  // namespace

std::string filter_style(std::string_view css) {
  const std::string clean = without_comments(css);
  std::string out;
  for (std::string_view declaration : declarations(clean)) {
    const size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string property = lower_trimmed(declaration.substr(0, colon));
    const std::string value = lower_trimmed(declaration.substr(colon + 1));
    const bool allowed = std::find_if(kAllowedProperties.begin(), kAllowedProperties.end(), [&](const char* p) {
                           return property == p;
                         }) != kAllowedProperties.end();
    if (!allowed || !value_is_safe(value)) continue;
    if (!out.empty()) out += "; ";
    // " COLOR : Red; position: fixed" comes out as "color: Red": the value is taken again from the
    // declaration to keep its case, and position is not listed.
    out += property + ": " + std::string(trimmed(declaration.substr(colon + 1)));
  }
  return out;
}

bool is_safe_paint_value(std::string_view value) {
  const std::string v = lower_trimmed(value);
  if (v.find('\\') != std::string::npos) return false;
  // Each url( must lead to a "#" once spaces and quotes are skipped: "url( '#a')" passes,
  // "url(b.svg#a)" fails at the b. The search then resumes, so a second url( is checked too. A
  // value without url( passes.
  size_t at = v.find("url(");
  while (at != std::string::npos) {
    size_t p = at + 4;
    while (p < v.size() && (v[p] == ' ' || v[p] == '"' || v[p] == '\'')) ++p;
    if (p >= v.size() || v[p] != '#') return false;
    at = v.find("url(", p);
  }
  return true;
}

}  // namespace pelio::text
