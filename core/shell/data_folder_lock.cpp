/*
 * Opens or creates the lock file in a folder, then polls for an exclusive flock until it is
 * granted or the patience runs out. The returned object owns the descriptor and, through it, the
 * lock.
 */
#include "shell/data_folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <thread>

namespace pelio::shell {
namespace {

constexpr auto kRetryEvery = std::chrono::milliseconds(50);

}  // namespace

std::optional<DataFolderLock> DataFolderLock::take(const std::filesystem::path& folder,
                                                   std::chrono::milliseconds patience) {
  const std::filesystem::path file = folder / kFileName;
  util::FileDescriptor fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (fd.native() < 0 && (errno == EROFS || errno == EACCES)) {
    // flock works on a descriptor opened for reading too.
    fd = util::FileDescriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.native() < 0) return DataFolderLock(std::move(fd));
  }
  if (fd.native() < 0) throw util::os_error("Could not open " + file.string(), errno);
  const auto give_up = std::chrono::steady_clock::now() + patience;
  while (::flock(fd.native(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) throw util::os_error("Could not lock " + file.string(), errno);
    // Tested after a failed try, so zero patience still makes one attempt. With 120 ms, tries fall
    // near 0, 50, 100 and 150 ms, and the last one gives up.
    if (std::chrono::steady_clock::now() >= give_up) return std::nullopt;
    std::this_thread::sleep_for(kRetryEvery);
  }
  return DataFolderLock(std::move(fd));
}

}  // namespace pelio::shell
