/*
 * Reads in chunks until the system reports the end, and takes the size from fstat only as a hint.
 */
#include "util/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/file_descriptor.hpp"

namespace pelio::util {

std::string read_file(const std::filesystem::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.native() < 0) throw os_error("Cannot open " + path.filename().string(), errno);
  struct stat info {};
  if (::fstat(fd.native(), &info) != 0) throw os_error("Cannot read " + path.filename().string(), errno);
  // Linux lets a directory be opened for reading, so it is turned away here.
  if (S_ISDIR(info.st_mode)) throw os_error("Cannot read " + path.filename().string(), EISDIR);

  std::string data;
  // The size can be 0 for files under /proc and can change during the read, so it only sets the
  // reservation.
  if (info.st_size > 0) data.reserve(static_cast<size_t>(info.st_size));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.native(), chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      // A signal came before any byte did, so the read is tried again.
      if (errno == EINTR) continue;
      throw os_error("Cannot read " + path.filename().string(), errno);
    }
    data.append(chunk, static_cast<size_t>(n));
  }
  return data;
}

}  // namespace pelio::util
