#pragma once
#include <string>
#include <string_view>

namespace pelio::text {

// Prefix given to every id and class name a document brings, so its
// elements can never shadow the page's own ids or named globals, nor take on
// the page's own classes; fragment links follow it. The page itself never
// names an id or class with this prefix.
inline constexpr std::string_view kDocumentNamePrefix = "doc-";

// An id of the document with the prefix (added once: sanitising twice
// changes nothing).
std::string document_id(std::string_view id);

// A class attribute of the document: each class name with the prefix (added
// once), separated by single spaces; "" when it names no class.
std::string document_classes(std::string_view classes);

// A URL as the browser will read it: ASCII tab and line breaks removed,
// leading and trailing control characters and spaces trimmed.
std::string normalize_url(std::string_view url);

// Lower-case scheme of a normalised URL ("" when it has none).
std::string url_scheme(std::string_view normalized);

// A link target the page may follow: http, https, mailto, or a fragment.
bool is_allowed_link(std::string_view normalized);

// An image carried in the document itself (data:image/...).
bool is_inline_image(std::string_view normalized);

// A URL with no scheme and no host (a path inside the document's own files).
bool is_relative_path(std::string_view normalized);

}  // namespace pelio::text
