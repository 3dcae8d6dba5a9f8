#include "shell/pending_open.hpp"

namespace pelio::shell {

PendingOpen::Outcome PendingOpen::receive(std::string path) {
  // Checked under the lock so that a take() racing with us either sees the
  // stored path or has already set the flag we read here.
  std::lock_guard lock(mutex_);
  if (ready_.load()) return Outcome::Deliver;
  path_ = std::move(path);
  return Outcome::Stored;
}

void PendingOpen::store(std::string path) {
  std::lock_guard lock(mutex_);
  path_ = std::move(path);
}

std::optional<std::string> PendingOpen::take() {
  ready_.store(true);
  std::lock_guard lock(mutex_);
  std::optional<std::string> taken = std::move(path_);
  path_.reset();
  return taken;
}

}  // namespace pelio::shell
