#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelio::epub {

// True for references with a scheme ("http:", "mailto:" …) that point
// outside the book.
bool is_external_reference(std::string_view href);

// A reference inside the book resolved against the archive path of the
// document that contains it: the archive path (percent-decoded, normalised) and the
// fragment without "#" (empty when none). nullopt for external references
// and for paths that escape the archive.
struct ResolvedHref {
  std::string path;
  std::string fragment;
};
std::optional<ResolvedHref> resolve_href(std::string_view base_document, std::string_view href);

// Cuts "#…" from a reference.
std::string_view without_fragment(std::string_view href);

// The last path component, fragment removed.
std::string_view file_name_of(std::string_view path);

}  // namespace pelio::epub
