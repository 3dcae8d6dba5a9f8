#include "storage/book_file_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "shell/command_registry.hpp"
#include "util/atomic_file.hpp"

namespace pelio::storage {
namespace {

[[noreturn]] void throw_os_error(int err) { throw shell::CommandError(std::system_category().message(err)); }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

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
  } catch (const std::runtime_error& error) {
    throw shell::CommandError(error.what());
  }
}

shell::BlobPtr BookFileStore::load(std::string_view id) const { return read_file_or_os_error(path_of(id)); }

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

shell::BlobPtr read_file_or_os_error(const std::filesystem::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw_os_error(errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw_os_error(errno);
  if (S_ISDIR(info.st_mode)) throw_os_error(EISDIR);

  std::string data;
  if (info.st_size > 0) data.reserve(static_cast<size_t>(info.st_size));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_os_error(errno);
    }
    data.append(chunk, static_cast<size_t>(n));
  }
  return shell::make_memory_blob(std::move(data));
}

}  // namespace pelio::storage
