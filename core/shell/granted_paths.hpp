#pragma once
#include <mutex>
#include <set>
#include <string>

namespace pelio::shell {

// Paths the user chose (file dialog, drop, open-with, command line). The
// page may read a file by path only when it is in this set.
class GrantedPaths {
 public:
  void grant(const std::string& path);
  bool allowed(const std::string& path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string> paths_;
};

}  // namespace pelio::shell
