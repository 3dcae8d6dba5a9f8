#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelio::epub {

struct TocEntry {
  std::string label;  // white space collapsed, trimmed
  std::string href;   // archive path with "#fragment" when any; empty when the entry points nowhere
  std::vector<TocEntry> children;
};

// The "toc" navigation of an EPUB 3 navigation document at archive path
// `path` (the first <nav> when none is marked as "toc"). nullopt when the
// document is not readable XML or holds no navigation list.
std::optional<std::vector<TocEntry>> parse_navigation_document(std::string_view xml, std::string_view path);

// The navMap of an EPUB 2 NCX file at archive path `path`; nullopt when the
// file is not readable XML or has no navMap.
std::optional<std::vector<TocEntry>> parse_ncx(std::string_view xml, std::string_view path);

}  // namespace pelio::epub
