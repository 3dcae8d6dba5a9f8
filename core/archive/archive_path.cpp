/*
 * Reduces paths inside an archive to one canonical spelling, so that different ways of writing a
 * path compare equal. Resolving a reference joins it to its folder as text and leaves the rest to
 * normalisation: "text/ch" with "../img/a.png" gives "text/img/a.png".
 */
#include "archive/archive_path.hpp"

#include <vector>

namespace pelio::archive {

std::optional<std::string> normalize_entry_path(std::string_view path) {
  std::vector<std::string_view> segments;
  std::string slashed(path);
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  // The segments are views into slashed, which must stay unchanged until they are joined.
  std::string_view rest(slashed);
  while (!rest.empty()) {
    const size_t cut = rest.find('/');
    const std::string_view segment = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      // Fails at once, even if later segments would lead back inside. By contrast "a/./b//../c"
      // only removes "b" and gives "a/c".
      if (segments.empty()) return std::nullopt;
      segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }
  std::string normalized;
  for (const auto segment : segments) {
    if (!normalized.empty()) normalized += '/';
    normalized += segment;
  }
  return normalized;
}

std::string parent_folder(std::string_view normalized_path) {
  const size_t slash = normalized_path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(normalized_path.substr(0, slash));
}

std::optional<std::string> resolve_entry_path(std::string_view folder, std::string_view reference) {
  // The leading slash needs no removal, since it only yields an empty segment.
  if (reference.starts_with('/') || reference.starts_with('\\') || folder.empty()) {
    return normalize_entry_path(reference);
  }
  std::string joined(folder);
  joined += '/';
  joined += reference;
  return normalize_entry_path(joined);
}

}  // namespace pelio::archive
