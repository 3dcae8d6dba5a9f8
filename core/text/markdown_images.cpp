/*
 * Finds and serves pictures that lie next to open Markdown files. A folder is registered under an
 * id, local_picture_url puts that id into a picture's URL, and serve_markdown_picture turns such a
 * path back into a file. Both go through local_picture, so a path is checked again on each
 * request, when the disk may have changed.
 */
#include "text/markdown_images.hpp"

#include <algorithm>

#include "shell/blob_store.hpp"
#include "text/docx_package.hpp"
#include "util/percent.hpp"

namespace pelio::text {

std::string OpenMarkdownFolders::add(std::filesystem::path folder) {
  const std::lock_guard lock(mutex_);
  // Ids count upwards and are not reused, so a URL from a dropped folder finds nothing instead of
  // another folder's picture.
  std::string id = std::to_string(next_id_++);
  folders_.emplace_back(id, std::move(folder));
  while (folders_.size() > kKept) folders_.pop_front();
  return id;
}

std::optional<std::filesystem::path> OpenMarkdownFolders::find(std::string_view id) const {
  const std::lock_guard lock(mutex_);
  // Returns a copy, which stays valid once the lock is released and the entry dropped.
  for (const auto& [known, folder] : folders_)
    if (known == id) return folder;
  return std::nullopt;
}

namespace {

// Compares whole path components: "/a/bc" is not inside "/a/b", and a folder is not inside itself.
bool is_inside(const std::filesystem::path& folder, const std::filesystem::path& file) {
  const auto [in_folder, in_file] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  return in_folder == folder.end() && in_file != file.end();
}

}  // namespace

std::optional<std::filesystem::path> local_picture(const std::filesystem::path& folder, std::string_view source) {
  // Cut before decoding, so that an encoded "%3F" stays part of the file name.
  source = source.substr(0, source.find_first_of("?#"));
  const std::string relative = util::percent_decode(source);
  // Joining an absolute path to the folder would discard the folder.
  if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string::npos) return std::nullopt;
  if (!image_mime_type(relative)) return std::nullopt;
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(folder / relative, error);
  // The type is checked again on the resolved name, since a link "a.png" may lead to "notes.txt".
  if (error || !is_inside(folder, real) || !image_mime_type(real.filename().string())) return std::nullopt;
  if (!std::filesystem::is_regular_file(real, error) || error) return std::nullopt;
  return real;
}

std::optional<std::string> local_picture_url(const std::filesystem::path& folder, std::string_view folder_id,
                                             std::string_view source) {
  if (!local_picture(folder, source)) return std::nullopt;
  const std::string_view path = source.substr(0, source.find_first_of("?#"));
  return "pelio://app/" + std::string(kMarkdownImageRoute) + std::string(folder_id) + "/" +
         util::percent_encode_path(util::percent_decode(path));
}

shell::Resource serve_markdown_picture(const OpenMarkdownFolders& folders, std::string_view path) {
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos) throw shell::ResourceError{404, "Not found"};
  const auto folder = folders.find(path.substr(0, slash));
  if (!folder) throw shell::ResourceError{404, "Unknown document"};
  const auto picture = local_picture(*folder, path.substr(slash + 1));
  if (!picture) throw shell::ResourceError{404, "Not found"};
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(*picture, error);
  // Tested before the file is read into memory.
  if (error || size > kMaxMarkdownImageBytes) throw shell::ResourceError{404, "Not found"};
  shell::Resource resource;
  resource.mime_type = *image_mime_type(picture->filename().string());
  try {
    resource.body = shell::read_file_blob(*picture);
  } catch (const std::runtime_error&) {
    throw shell::ResourceError{404, "Not found"};
  }
  resource.headers = {{"Content-Security-Policy", "script-src 'none'; object-src 'none'"},
                      {"X-Content-Type-Options", "nosniff"},
                      {"Cache-Control", "no-cache"}};
  return resource;
}

}  // namespace pelio::text
