#include "shell/resource_router.hpp"

namespace pelio::shell {

void ResourceRouter::add(std::string prefix, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[std::move(prefix)] = std::move(handler);
}

std::optional<std::pair<ResourceRouter::Handler, std::string>> ResourceRouter::match(std::string_view path) const {
  std::lock_guard lock(mutex_);
  // Keys sort in descending order, so a longer prefix is met before its stem.
  for (const auto& [prefix, handler] : routes_) {
    if (path.starts_with(prefix)) return std::make_pair(handler, std::string(path.substr(prefix.size())));
  }
  return std::nullopt;
}

}  // namespace pelio::shell
