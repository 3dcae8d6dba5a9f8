#include "storage/book_file_store.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "shell/command_registry.hpp"
#include "util/atomic_file.hpp"
#include "util/read_file.hpp"

namespace pelio::storage {
namespace {

[[noreturn]] void throw_os_error(int err) { throw shell::CommandError(std::system_category().message(err)); }


}  // namespace

bool is_valid_book_id(std::string_view id) {
  return !id.empty() && id != "." && id != ".." && id.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::filesystem::path BookFileStore::path_of(std::string_view id) const {
  if (!is_valid_book_id(id)) throw shell::CommandError("Invalid book id");
  if (folder_.empty()) throw shell::CommandError("The books folder is not available");
  return folder_ / std::string(id);
}

void BookFileStore::save(std::string_view id, std::span<const std::byte> bytes) const {
  const auto path = path_of(id);
  try {
    util::write_file_atomically(path, bytes);
  } catch (const std::system_error& error) {
    throw shell::CommandError(error.code().message());
  }
}

shell::BlobPtr BookFileStore::load(std::string_view id) const {
  try {
    return shell::make_memory_blob(util::read_file(path_of(id)));
  } catch (const std::system_error& error) {
    throw shell::CommandError(error.code().message());
  }
}

void BookFileStore::remove(std::string_view id) const {
  // unlink, not remove: a folder under that name is never deleted.
  if (::unlink(path_of(id).c_str()) != 0) throw_os_error(errno);
}

bool BookFileStore::exists(std::string_view id) const noexcept {
  if (!is_valid_book_id(id) || folder_.empty()) return false;
  try {
    struct stat info {};
    return ::stat((folder_ / std::string(id)).c_str(), &info) == 0;
  } catch (...) {
    return false;
  }
}

}  // namespace pelio::storage
