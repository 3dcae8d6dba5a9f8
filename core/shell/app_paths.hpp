#pragma once
#include <filesystem>
#include <string>

namespace pelio::shell {

// The per-user folders the application owns. With PELIO_HOME set, all of
// them live under that one folder (tests rely on this); otherwise they follow
// the XDG base directories under the application identifier.
struct AppPaths {
  std::filesystem::path data_dir;    // settings store files
  std::filesystem::path config_dir;  // pelio.db
  std::filesystem::path books_dir;   // stored book files, one per library id
  std::filesystem::path print_dir;   // PDF files made for printing
  // Files handed to the user. Not created up front: the first download
  // makes it. The host may replace it with the desktop's own folder.
  std::filesystem::path downloads_dir;

  static AppPaths from_environment(const std::string& app_id);
  // Every folder under one root, as PELIO_HOME lays them out.
  static AppPaths under(const std::filesystem::path& root);
  void create_all() const;
};

}  // namespace pelio::shell
