#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelio::archive {

// Canonical form of a path inside an archive: "\" read as "/", "." and empty
// segments dropped, ".." resolved, no leading or trailing "/". Returns
// nullopt when ".." would climb above the archive's root.
std::optional<std::string> normalize_entry_path(std::string_view path);

// The folder part of a normalised path ("" for a top-level name), without
// a trailing "/".
std::string parent_folder(std::string_view normalized_path);

// Joins a relative reference onto a folder of the archive and normalises
// the result; a reference starting with "/" starts from the root.
std::optional<std::string> resolve_entry_path(std::string_view folder, std::string_view reference);

}  // namespace pelio::archive
