#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelio::pdf {

// A PDF has no chapters of its own, so its text is cut into runs of pages:
// pages_per_chapter = max(1, page_count / 10), a chapter after every
// multiple of it and after the last page.
struct PageRun {
  int first = 1;  // 1-based
  int last = 1;
};

int pages_per_chapter(int page_count);
std::vector<PageRun> page_runs(int page_count);
// "Pages a–b" (with an en dash).
std::string page_run_title(const PageRun& run);
// How much text, in UTF-16 code units, a chapter of this document carries:
// pages_per_chapter × 800.
std::size_t chapter_text_units(int page_count);

// The last `units` UTF-16 code units of `utf8` (valid UTF-8), as a view of
// it. A surrogate pair is never split: when the cut would fall inside one,
// the tail is one unit shorter.
std::string_view utf16_tail(std::string_view utf8, std::size_t units);

}  // namespace pelio::pdf
