/*
 * Picks the pages out of an archive's entry names and puts them in reading order. One table of
 * extensions drives both the media type and the choice of pages, so a new row there changes the
 * two together. Only names are looked at here, never the entries' contents.
 */
#include "comic/comic_pages.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "comic/natural_sort.hpp"
#include "util/ascii.hpp"

namespace pelio::comic {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kImageTypes = {{
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".png", "image/png"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".avif", "image/avif"},
}};

// Tests each part between slashes, the file name included, so "a/.b/1.jpg" is hidden by its second
// part.
bool hidden_part(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    if (part.starts_with('.') || part == "__MACOSX") return true;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return false;
}

}  // namespace

std::string_view page_media_type(std::string_view path) {
  const std::string lower = util::ascii_lower(path);
  for (const auto& [extension, type] : kImageTypes)
    if (lower.ends_with(extension)) return type;
  return "application/octet-stream";
}

bool is_page_image(std::string_view path) {
  if (path.empty() || path.ends_with('/') || hidden_part(path)) return false;
  // The fallback type doubles as the sign that the extension is not in the table.
  return page_media_type(path) != "application/octet-stream";
}

std::vector<std::string> page_order(const std::vector<std::string>& entry_names) {
  std::vector<std::string> pages;
  std::copy_if(entry_names.begin(), entry_names.end(), std::back_inserter(pages),
               [](const std::string& name) { return is_page_image(name); });
  // Repeated names are kept and end up side by side; natural_less falls back to byte order, so
  // different names never tie.
  std::sort(pages.begin(), pages.end(), [](const std::string& a, const std::string& b) { return natural_less(a, b); });
  return pages;
}

}  // namespace pelio::comic
