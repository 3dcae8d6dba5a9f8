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

// The name of the store's file for `id` (a valid id): the id itself when it
// is at most kPlainBookFileNameMax bytes, so books stored by earlier versions
// keep their files; otherwise "=sha256=" and the SHA-256 of the id in hex,
// which stays within every file system's name limit. Ids that begin like a
// hashed name or like a temporary file of the atomic writer are hashed too,
// so no id can take another's file or be swept away as a temporary.
constexpr size_t kPlainBookFileNameMax = 200;
std::string book_file_name(std::string_view id);

// Book bytes kept on disk, one file per library id (see book_file_name); the
// id itself stays in the library record. Every operation refuses an invalid id (CommandError "Invalid book id")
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
