/*
 * Builds contents entries, each a label with a 1-based page. Chapters that know their start offset
 * are looked up in the page spans, while chapters known by title alone are spread by rank. With
 * fewer than two chapters both fall back to the same evenly spaced pages.
 */
#include "text/contents_list.hpp"

#include <algorithm>
#include <cmath>

namespace pelio::text {
namespace {

// JavaScript's Math.round: halves round up.
int round_half_up(double x) { return static_cast<int>(std::floor(x + 0.5)); }

std::vector<ContentsEntry> page_entries(int page_count) {
  std::vector<ContentsEntry> entries;
  // Below 12 pages the quotient is 0, and the floor of 1 keeps the loop moving. 30 pages give step
  // 2: pages 1, 3, 5 up to 29.
  const int step = std::max(1, page_count / kContentsListTarget);
  for (int page = 1; page <= page_count; page += step) entries.push_back({"Page " + std::to_string(page), page});
  return entries;
}

// 1-based number of the last page that begins at or before `pos`.
int page_holding(size_t pos, const std::vector<TextSpan>& pages) {
  // Needs `pages` sorted by start. With starts 0, 100 and 200, position 100 gives page 2; an empty
  // list gives 1.
  const auto after = std::upper_bound(pages.begin(), pages.end(), pos,
                                      [](size_t p, const TextSpan& page) { return p < page.start; });
  return std::max(1, static_cast<int>(after - pages.begin()));
}

}  // namespace

std::vector<ContentsEntry> contents_entries(const std::vector<std::string>& chapter_titles, int page_count) {
  if (chapter_titles.size() < 2) return page_entries(page_count);
  std::vector<ContentsEntry> entries;
  const double count = static_cast<double>(chapter_titles.size());
  for (size_t i = 0; i < chapter_titles.size(); ++i) {
    // Two chapters over 10 pages land on pages 1 and 6.
    const int page = std::max(1, round_half_up(static_cast<double>(i) / count * page_count) + 1);
    entries.push_back({chapter_titles[i], page});
  }
  return entries;
}

std::vector<ContentsEntry> contents_entries_at(const std::vector<Chapter>& chapters, const std::vector<TextSpan>& pages) {
  if (chapters.size() < 2) return page_entries(static_cast<int>(pages.size()));
  std::vector<ContentsEntry> entries;
  entries.reserve(chapters.size());
  for (const Chapter& chapter : chapters) entries.push_back({chapter.title, page_holding(chapter.pos, pages)});
  return entries;
}

}  // namespace pelio::text
