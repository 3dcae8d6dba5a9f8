#pragma once
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "shell/blob_store.hpp"

namespace pelio::storage {

// True when `id` names one file directly inside a folder: not empty, not
// "." or "..", and without "/", "\" or a NUL character.
bool is_valid_book_id(std::string_view id);

// Book bytes kept on disk, one file per library id, named exactly by the id.
// Every operation refuses an invalid id (CommandError "Invalid book id")
// before touching any file; file errors carry the operating system's text.
class BookFileStore {
 public:
  explicit BookFileStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Writes atomically, creating the folder when missing; replaces any
  // earlier file of that id.
  void save(std::string_view id, std::span<const std::byte> bytes) const;
  shell::BlobPtr load(std::string_view id) const;
  void remove(std::string_view id) const;  // a missing file is an error
  // Whether anything (file or folder) exists under `id`. Never throws: an
  // invalid id or an unusable folder reads as false.
  bool exists(std::string_view id) const noexcept;

 private:
  std::filesystem::path path_of(std::string_view id) const;

  std::filesystem::path folder_;
};

}  // namespace pelio::storage
