#include "util/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>

#include "util/file_descriptor.hpp"

namespace pelio::util {
namespace {

std::string temp_suffix() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  return ".tmp-" + std::to_string(rng());
}

void sync_folder(const std::filesystem::path& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.native() >= 0) ::fsync(dir.native());
}

}  // namespace

void write_file_atomically(const std::filesystem::path& path, std::span<const std::byte> bytes) {
  const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw std::system_error(ec, "Cannot create " + folder.string());

  const auto temp = std::filesystem::path(path.string() + temp_suffix());
  FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.native() < 0) throw os_error("Cannot create " + temp.filename().string(), errno);

  const auto* data = reinterpret_cast<const char*>(bytes.data());
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd.native(), data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::unlink(temp.c_str());
      throw os_error("Cannot write " + path.filename().string(), err);
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd.native()) != 0 || fd.close() != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw os_error("Cannot write " + path.filename().string(), err);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw os_error("Cannot replace " + path.filename().string(), err);
  }
  sync_folder(folder);
}

void write_file_atomically(const std::filesystem::path& path, std::string_view text) {
  write_file_atomically(path, std::as_bytes(std::span(text.data(), text.size())));
}

void write_file_atomically_with(const std::filesystem::path& path, const std::function<void(std::ostream&)>& write) {
  const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw std::system_error(ec, "Cannot create " + folder.string());

  const auto temp = std::filesystem::path(path.string() + temp_suffix());
  try {
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      if (!out) throw os_error("Cannot create " + temp.filename().string(), errno);
      write(out);
      out.close();
      if (!out) throw os_error("Cannot write " + path.filename().string(), errno ? errno : EIO);
    }
    FileDescriptor fd(::open(temp.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.native() < 0 || ::fsync(fd.native()) != 0) throw os_error("Cannot write " + path.filename().string(), errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) throw os_error("Cannot replace " + path.filename().string(), errno);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  sync_folder(folder);
}

}  // namespace pelio::util
