#pragma once
#include <gumbo.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace pelio::util {

// Real books nest a few dozen levels; browsers flatten beyond 512.
inline constexpr size_t kMaxHtmlNesting = 4096;

// An upper bound on how deep the HTML parser's tree would grow: start tags
// count until an end tag of the same name closes them. Gumbo takes time
// quadratic in that depth and frees its tree recursively, so hostile
// nesting must be caught before it runs.
bool html_nesting_exceeds(std::string_view html, size_t limit = kMaxHtmlNesting);
// Where the nesting first goes past `limit`: the offset of the start tag
// that does it; nullopt when it never does.
std::optional<size_t> html_nesting_breach(std::string_view html, size_t limit = kMaxHtmlNesting);

// Gumbo keeps a copy of the open-element stack with every parse error it
// records; in a document of deeply nested unclosed elements that grows
// quadratically (gigabytes for a few hundred kilobytes), so these options
// record none.
GumboOptions html_options_without_errors();

}  // namespace pelio::util
