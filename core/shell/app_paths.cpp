/*
 * Works out the application's folders, either below one root or from the XDG variables with
 * fallbacks under HOME. A non-empty PELIO_HOME takes precedence over the rest, and the folders
 * themselves are made only by create_all.
 */
#include "shell/app_paths.hpp"

#include <cstdlib>

namespace pelio::shell {
namespace {

// Unset and empty variables both give an empty path, so callers need a single test.
std::filesystem::path env_path(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path xdg_dir(const char* variable, const char* fallback_under_home) {
  auto dir = env_path(variable);
  // A relative value counts as unset, as the XDG rules ask.
  if (dir.empty() || dir.is_relative()) dir = env_path("HOME") / fallback_under_home;
  return dir;
}

}  // namespace

AppPaths AppPaths::from_environment(const std::string& app_id) {
  AppPaths paths;
  // Made absolute so that a later change of working directory does not move the folders.
  if (const auto home = env_path("PELIO_HOME"); !home.empty()) return under(std::filesystem::absolute(home));
  paths.data_dir = xdg_dir("XDG_DATA_HOME", ".local/share") / app_id;
  paths.config_dir = xdg_dir("XDG_CONFIG_HOME", ".config") / app_id;
  paths.print_dir = std::filesystem::temp_directory_path() / "Pelio";
  paths.downloads_dir = env_path("HOME") / "Downloads";
  paths.books_dir = paths.data_dir / "books";
  return paths;
}

AppPaths AppPaths::under(const std::filesystem::path& root) {
  AppPaths paths;
  paths.data_dir = root / "data";
  paths.config_dir = root / "config";
  paths.books_dir = paths.data_dir / "books";
  paths.print_dir = root / "tmp" / "Pelio";
  paths.downloads_dir = root / "downloads";
  return paths;
}

// Existing folders are accepted and missing parents are made.
void AppPaths::create_all() const {
  for (const auto& dir : {data_dir, config_dir, books_dir, print_dir}) std::filesystem::create_directories(dir);
}

}  // namespace pelio::shell
