#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pelio::shell {

// One named JSON key-value file in the data folder (pelio-settings.json,
// pelio-cloud.json). Changes stay in memory until save(), which writes the
// whole file atomically. Thread-safe.
class SettingsFile {
 public:
  // Loads the file. A file that is not a JSON object is moved aside to
  // "<name>.corrupt-<unix time>" so nothing is lost, and the store starts empty.
  explicit SettingsFile(std::filesystem::path path);

  nlohmann::json entries() const;  // the whole object
  std::optional<nlohmann::json> get(const std::string& key) const;
  void set(const std::string& key, nlohmann::json value);
  void erase(const std::string& key);
  void clear();
  void reload();
  // Writes the file when something changed since the last save. A failed
  // write throws and keeps the changes, so the next save writes them.
  void save();
  bool dirty() const;

  // Where a damaged file was moved on load, if it was.
  std::optional<std::filesystem::path> set_aside() const;
  const std::filesystem::path& path() const { return path_; }

 private:
  void load_locked();

  std::filesystem::path path_;
  mutable std::mutex mutex_;
  nlohmann::json entries_ = nlohmann::json::object();
  bool dirty_ = false;
  std::optional<std::filesystem::path> set_aside_;
};

// The settings store files of the data folder, by file name.
class SettingsStores {
 public:
  explicit SettingsStores(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Opens (once) the store file `name`, which must be a plain "*.json" file
  // name; anything else is refused with CommandError.
  std::shared_ptr<SettingsFile> open(const std::string& name);
  // Calls `visit` with every store file opened so far.
  void for_each(const std::function<void(SettingsFile&)>& visit);

 private:
  std::filesystem::path folder_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<SettingsFile>> files_;
};

}  // namespace pelio::shell
