#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pelio::comic {

// Whether an archive entry is a page: its name ends, in any case, in .jpg,
// .jpeg, .png, .gif, .webp or .avif, and no part of its path is a macOS
// resource fork folder (__MACOSX) or a hidden name starting with a dot.
bool is_page_image(std::string_view path);

// The MIME type of a page by its extension ("application/octet-stream" for others).
std::string_view page_media_type(std::string_view path);

// The page images among entry names, in natural order.
std::vector<std::string> page_order(const std::vector<std::string>& entry_names);

}  // namespace pelio::comic
