#pragma once
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shell/resource_router.hpp"

namespace pelio::text {

// Route of the pelio:// scheme that serves the pictures next to open
// Markdown files: markdown/<folder id>/<percent-encoded relative path>.
inline constexpr std::string_view kMarkdownImageRoute = "markdown/";

// Pictures larger than this are not served.
inline constexpr uintmax_t kMaxMarkdownImageBytes = 64u << 20;

// The folders of the most recently opened Markdown files (each the real
// path, symbolic links resolved), kept so their pictures can be served
// while they are read. Thread-safe.
class OpenMarkdownFolders {
 public:
  static constexpr size_t kKept = 4;

  // Keeps `folder` under a fresh id; the oldest beyond kKept is let go.
  std::string add(std::filesystem::path folder);
  std::optional<std::filesystem::path> find(std::string_view id) const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::pair<std::string, std::filesystem::path>> folders_;
  unsigned long long next_id_ = 1;
};

// The real path of the picture an image source names (a relative URL path,
// percent-encoded as written) inside `folder` (a real path): nullopt when
// it is not a picture type, is missing, or lies outside the folder once
// "..", and symbolic links are resolved.
std::optional<std::filesystem::path> local_picture(const std::filesystem::path& folder, std::string_view source);

// The pelio:// URL of the picture a source names, when it may be shown.
std::optional<std::string> local_picture_url(const std::filesystem::path& folder, std::string_view folder_id,
                                             std::string_view source);

// GET markdown/<id>/<path>: the picture's bytes with its media type; 404 for
// an unknown folder or a path that local_picture refuses.
shell::Resource serve_markdown_picture(const OpenMarkdownFolders& folders, std::string_view path);

}  // namespace pelio::text
