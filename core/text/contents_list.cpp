#include "text/contents_list.hpp"

#include <algorithm>
#include <cmath>

namespace pelio::text {
namespace {

// JavaScript's Math.round: halves round up.
int round_half_up(double x) { return static_cast<int>(std::floor(x + 0.5)); }

}  // namespace

std::vector<ContentsEntry> contents_entries(const std::vector<std::string>& chapter_titles, int page_count) {
  std::vector<ContentsEntry> entries;
  if (chapter_titles.size() < 2) {
    const int step = std::max(1, page_count / kContentsListTarget);
    for (int page = 1; page <= page_count; page += step) entries.push_back({"Page " + std::to_string(page), page});
    return entries;
  }
  const double count = static_cast<double>(chapter_titles.size());
  for (size_t i = 0; i < chapter_titles.size(); ++i) {
    const int page = std::max(1, round_half_up(static_cast<double>(i) / count * page_count) + 1);
    entries.push_back({chapter_titles[i], page});
  }
  return entries;
}

}  // namespace pelio::text
