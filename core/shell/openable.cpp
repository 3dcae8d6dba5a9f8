/*
 * Judges paths by their ending and converts file URLs to local paths, working on the text alone
 * without touching the file system.
 */
#include "shell/openable.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "util/percent.hpp"
#include "util/utf.hpp"
#include "util/ascii.hpp"

namespace pelio::shell {
namespace {

constexpr std::array<std::string_view, 18> kOpenableTypes = {
    "pdf", "epub", "txt", "md",  "doc", "docx", "mobi", "azw", "azw3",
    "fb2", "cbz",  "cbr", "cb7", "cbt", "html", "htm",  "pel", "pelio"};

}  // namespace

bool looks_openable(std::string_view path) {
  const std::string lower = util::ascii_lower(path);
  return std::any_of(kOpenableTypes.begin(), kOpenableTypes.end(), [&](std::string_view type) {
    // The strict size test guarantees a character before the type, which keeps the index in range:
    // "pdf" is refused, while "notes.pdf" checks index 5 for the dot.
    return lower.size() > type.size() && lower.ends_with(type) && lower[lower.size() - type.size() - 1] == '.';
  });
}

std::string percent_decode(std::string_view text) { return util::sanitize_utf8(util::percent_decode(text)); }

std::string url_to_path(std::string_view url) {
  constexpr std::string_view kScheme = "file://";
  if (url.size() < kScheme.size() || util::ascii_lower(url.substr(0, kScheme.size())) != kScheme) {
    return std::string(url);
  }
  const std::string_view rest = url.substr(kScheme.size());
  const size_t slash = rest.find('/');
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && util::ascii_lower(host) != "localhost") return std::string(url);
  if (slash == std::string_view::npos) return std::string(url);
  std::string_view path = rest.substr(slash);
  // Cut before decoding, so an escaped "#" stays in the name: "/a%23b.pdf#page=2" gives
  // "/a#b.pdf".
  path = path.substr(0, path.find_first_of("?#"));
  return percent_decode(path);
}

}  // namespace pelio::shell
