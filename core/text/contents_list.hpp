#pragma once
#include <string>
#include <vector>

#include "text/chapter_detection.hpp"
#include "text/text_span.hpp"

namespace pelio::text {

inline constexpr int kContentsListTarget = 12;

struct ContentsEntry {
  std::string label;  // chapter title, or "Page N"
  int page = 1;       // page shown when the entry is chosen (may exceed the count: clamp on use)
};

// The contents list of a paginated text. With two or more chapters, one
// entry per chapter at a page proportional to its rank; otherwise about a
// dozen evenly spaced pages.
std::vector<ContentsEntry> contents_entries(const std::vector<std::string>& chapter_titles, int page_count);

// The contents list of a text whose chapters know where they begin: each
// chapter at the page that holds its first character. With fewer than two
// chapters, about a dozen evenly spaced pages.
std::vector<ContentsEntry> contents_entries_at(const std::vector<Chapter>& chapters, const std::vector<TextSpan>& pages);

}  // namespace pelio::text
