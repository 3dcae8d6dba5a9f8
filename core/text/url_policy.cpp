/*
 * Puts a document's ids and class names under the shared prefix and sorts its URLs into links to
 * follow, inline images and relative paths. The URL tests look at the first characters and at the
 * scheme, so a URL must go through normalize_url before it reaches them.
 */
#include "text/url_policy.hpp"

#include <algorithm>
#include <cctype>
#include "util/ascii.hpp"

namespace pelio::text {
std::string document_id(std::string_view id) {
  if (id.starts_with(kDocumentNamePrefix)) return std::string(id);
  return std::string(kDocumentNamePrefix) + std::string(id);
}

std::string document_classes(std::string_view classes) {
  // The separators of a class list are ASCII white space.
  constexpr std::string_view kSpace = " \t\n\f\r";
  std::string out;
  for (size_t start = classes.find_first_not_of(kSpace); start != std::string_view::npos;) {
    // The last name has no separator after it; min turns npos into the end of the list.
    const size_t end = std::min(classes.find_first_of(kSpace, start), classes.size());
    if (!out.empty()) out += ' ';
    out += document_id(classes.substr(start, end - start));
    start = classes.find_first_not_of(kSpace, end);
  }
  return out;
}

std::string normalize_url(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  // Breaks go from the middle too, so "java\nscript:x" shows its real scheme, "javascript".
  for (char c : url)
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  // Taken as unsigned, UTF-8 bytes from 0x80 up cannot turn negative and be trimmed as control
  // characters.
  const auto is_trimmed = [](unsigned char c) { return c <= 0x20; };
  size_t begin = 0, end = out.size();
  while (begin < end && is_trimmed(out[begin])) ++begin;
  while (end > begin && is_trimmed(out[end - 1])) --end;
  return out.substr(begin, end - begin);
}

std::string url_scheme(std::string_view normalized) {
  if (normalized.empty() || !std::isalpha(static_cast<unsigned char>(normalized[0]))) return {};
  for (size_t i = 1; i < normalized.size(); ++i) {
    const auto c = static_cast<unsigned char>(normalized[i]);
    if (c == ':') return util::ascii_lower(normalized.substr(0, i));
    // "a/b:c" stops at the slash: a colon later in a path does not make a scheme.
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return {};
}

bool is_allowed_link(std::string_view normalized) {
  if (normalized.starts_with('#')) return true;
  const std::string scheme = url_scheme(normalized);
  // A relative link has the scheme "" and is refused.
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool is_inline_image(std::string_view normalized) {
  return url_scheme(normalized) == "data" && util::ascii_lower(normalized.substr(0, 11)) == "data:image/";
}

bool is_relative_path(std::string_view normalized) {
  // "c:/x" counts as having the scheme "c", so it is not relative.
  if (normalized.empty() || !url_scheme(normalized).empty()) return false;
  // "//host" and "\\host" name another host.
  const bool names_host = normalized.size() >= 2 && (normalized[0] == '/' || normalized[0] == '\\') &&
                          (normalized[1] == '/' || normalized[1] == '\\');
  return !names_host;
}

}  // namespace pelio::text
