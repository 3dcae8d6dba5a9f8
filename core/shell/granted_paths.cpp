/*
 * Keeps a mutex-guarded set of path strings compared by exact text, so another spelling of a
 * granted path is not allowed.
 */
#include "shell/granted_paths.hpp"

namespace pelio::shell {

void GrantedPaths::grant(const std::string& path) {
  std::lock_guard lock(mutex_);
  paths_.insert(path);
}

bool GrantedPaths::allowed(const std::string& path) const {
  std::lock_guard lock(mutex_);
  return paths_.contains(path);
}

}  // namespace pelio::shell
