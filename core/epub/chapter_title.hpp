#pragma once
#include <string>
#include <string_view>

namespace pelio::epub {

// A readable chapter title from a content document's name or id:
// "chapter-12.xhtml" gives "Chapter", "theStormAtSea" gives "The Storm At Sea".
// Empty when nothing readable is left.
std::string clean_chapter_title(std::string_view name);

}  // namespace pelio::epub
