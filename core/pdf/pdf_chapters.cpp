/*
 * Cuts a document into page runs that serve as chapters, and measures text in UTF-16 units.
 */
#include "pdf/pdf_chapters.hpp"

#include <algorithm>

namespace pelio::pdf {

int pages_per_chapter(int page_count) { return std::max(1, page_count / 10); }

std::vector<PageRun> page_runs(int page_count) {
  const int per = pages_per_chapter(page_count);
  std::vector<PageRun> runs;
  for (int page = 1; page <= page_count; ++page) {
    // A run ends on a multiple of `per` or on the last page. With 25 pages `per` is 2: the runs
    // are 1–2 up to 23–24, then 25–25, where into_run is 1.
    if (page % per != 0 && page != page_count) continue;
    const int into_run = page % per == 0 ? per : page % per;
    runs.push_back({page - into_run + 1, page});
  }
  return runs;
}

std::string page_run_title(const PageRun& run) {
  return "Pages " + std::to_string(run.first) + "\u2013" + std::to_string(run.last);
}

std::size_t chapter_text_units(int page_count) {
  return static_cast<std::size_t>(pages_per_chapter(page_count)) * 800;
}

std::string_view utf16_tail(std::string_view utf8, std::size_t units) {
  std::size_t start = utf8.size();
  std::size_t taken = 0;
  // Steps back one whole character at a time. With one unit left, a four-byte character (two
  // units) is left out.
  while (start > 0) {
    std::size_t lead = start - 1;
    while (lead > 0 && (static_cast<unsigned char>(utf8[lead]) & 0xC0) == 0x80) --lead;
    const std::size_t length = start - lead;
    const std::size_t cost = length == 4 ? 2 : 1;
    if (taken + cost > units) break;
    taken += cost;
    start = lead;
  }
  return utf8.substr(start);
}

}  // namespace pelio::pdf
