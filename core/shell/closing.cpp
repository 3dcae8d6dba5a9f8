/*
 * Collects stop functions and runs them on closing, with the mutex released each time, so that a
 * stop may itself call add without deadlock.
 */
#include "shell/closing.hpp"

namespace pelio::shell {

void Closing::add(std::function<void()> stop) {
  {
    std::lock_guard lock(mutex_);
    if (!closed_) {
      stops_.push_back(std::move(stop));
      return;
    }
  }
  stop();
}

void Closing::close() {
  std::vector<std::function<void()>> stops;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    stops.swap(stops_);
  }
  for (const auto& stop : stops) stop();
}

}  // namespace pelio::shell
