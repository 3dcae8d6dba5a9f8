/*
 * Replaces a file by filling a temporary in the target's folder, flushing it and renaming it over
 * the target; when a step before that fails, the temporary is unlinked and the error thrown. The
 * buffer writer and the stream writer share the helpers that name, create and flush. Clean-up
 * finds leftovers by the same name form, then checks owner and age before it unlinks.
 */
#include "util/atomic_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <system_error>

#include "util/file_descriptor.hpp"

namespace pelio::util {
namespace {

// Sixteen hex digits use up the 64 random bits. The name test expects the same count, so files
// named under another count would no longer be cleaned up.
constexpr size_t kTempDigits = 16;

constexpr int kTempNameTries = 16;

// The temporary's name never holds the target's name: it cannot run over
// the file-name limit, and no file of another kind can be mistaken for it.
// Its digits come from the kernel on every call, so processes forked from
// one parent do not pick the same names.
std::filesystem::path temp_path_in(const std::filesystem::path& folder) {
  static constexpr char kHex[] = "0123456789abcdef";
  uint64_t bits = 0;
  // Without random bytes from the kernel, the clock mixed with the process id stands in; O_EXCL
  // still catches a name already taken.
  if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
    bits = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (static_cast<uint64_t>(::getpid()) << 40);
  }
  std::string name(kAtomicTempPrefix);
  // The lowest four bits come first: bits ending in 0x3A start the digits with "a3".
  for (size_t i = 0; i < kTempDigits; ++i, bits >>= 4) name += kHex[bits & 0xF];
  return folder / name;
}

// The descriptor closes itself, but the file stays on disk until someone renames or unlinks
// `path`.
struct Temporary {
  std::filesystem::path path;
  FileDescriptor fd;
};

// A new temporary of our own in `folder`; a name already taken (a temporary
// left by a killed process) is passed over for another.
Temporary create_temp_in(const std::filesystem::path& folder, const std::filesystem::path& target) {
  // EEXIST lets the first round run; after that, any other error ends the loop, since a new name
  // would not cure it.
  int err = EEXIST;
  for (int attempt = 0; attempt < kTempNameTries && err == EEXIST; ++attempt) {
    auto temp = temp_path_in(folder);
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd.native() >= 0) return {std::move(temp), std::move(fd)};
    err = errno;
  }
  throw os_error("Cannot write " + target.filename().string(), err);
}

// A regular file of this user's whose last change is at least `min_age` old.
bool is_own_old_file(const std::filesystem::path& path, std::chrono::seconds min_age) {
  struct stat info {};
  // lstat looks at a symbolic link itself, so a link never passes for a regular file.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return false;
  const auto changed = std::chrono::system_clock::time_point(std::chrono::seconds(info.st_mtim.tv_sec));
  return std::chrono::system_clock::now() - changed >= min_age;
}

// The rename is a change to the folder, which needs its own flush to outlast a power cut. Failure
// is ignored because the new file is already in place.
void sync_folder(const std::filesystem::path& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.native() >= 0) ::fsync(dir.native());
}

}  // namespace

void write_file_atomically(const std::filesystem::path& path, std::span<const std::byte> bytes) {
  // A bare file name has no parent. The temporary must share the target's folder, as rename does
  // not work across file systems.
  const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw std::system_error(ec, "Cannot create " + folder.string());

  auto [temp, fd] = create_temp_in(folder, path);

  const auto* data = reinterpret_cast<const char*>(bytes.data());
  size_t left = bytes.size();
  // write may take fewer bytes than asked, so the loop moves on by what it took.
  while (left > 0) {
    const ssize_t n = ::write(fd.native(), data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved before unlink, which may overwrite errno.
      const int err = errno;
      ::unlink(temp.c_str());
      throw os_error("Cannot write " + path.filename().string(), err);
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  // The flush must come before the rename, or a crash could leave the target's name on a file
  // whose data never reached the disk. close is checked too, as some file systems report write
  // errors only there.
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

  // Only the path is kept, so the descriptor closes here and the stream opens the file again by
  // name.
  const auto temp = create_temp_in(folder, path).path;
  try {
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      if (!out) throw os_error("Cannot write " + path.filename().string(), errno);
      write(out);
      out.close();
      // Closing writes out the stream's buffer, so a full disk may show only now. EIO stands in
      // when errno is 0.
      if (!out) throw os_error("Cannot write " + path.filename().string(), errno ? errno : EIO);
    }
    // A standard stream has no fsync, so the file is opened once more; fsync covers its data
    // whichever descriptor wrote it.
    FileDescriptor fd(::open(temp.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.native() < 0 || ::fsync(fd.native()) != 0) throw os_error("Cannot write " + path.filename().string(), errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) throw os_error("Cannot replace " + path.filename().string(), errno);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  sync_folder(folder);
}

bool is_atomic_temp_name(std::string_view name) {
  if (!name.starts_with(kAtomicTempPrefix)) return false;
  const std::string_view digits = name.substr(kAtomicTempPrefix.size());
  return digits.size() == kTempDigits && digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

size_t remove_stale_temp_files(const std::filesystem::path& folder, std::chrono::seconds min_age) {
  size_t removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& path = it->path();
    // The name test comes first, so only likely leftovers cost an lstat.
    if (!is_atomic_temp_name(path.filename().string()) || !is_own_old_file(path, min_age)) continue;
    // A file that another process removed first is not counted.
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace pelio::util
