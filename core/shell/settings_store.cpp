/*
 * Holds JSON settings in memory and writes them back on request. SettingsStores creates one shared
 * SettingsFile per name, so everyone who opens a name sees the same entries. Each file guards its
 * entries and dirty flag with its own mutex, and the flag decides whether save() writes at all.
 */
#include "shell/settings_store.hpp"

#include <chrono>

#include "shell/command_registry.hpp"
#include "util/atomic_file.hpp"
#include "util/read_file.hpp"

namespace pelio::shell {

SettingsFile::SettingsFile(std::filesystem::path path) : path_(std::move(path)) {
  std::lock_guard lock(mutex_);
  load_locked();
}

// The caller must hold mutex_. State is reset first, so a missing file gives an empty, clean store
// and reload() drops unsaved changes.
void SettingsFile::load_locked() {
  entries_ = nlohmann::json::object();
  dirty_ = false;
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return;
  const std::string text = util::read_file(path_);
  // With exceptions off, broken text yields a discarded value that is not an object, so it takes
  // the same path as valid JSON of another kind, such as an array.
  auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_object()) {
    entries_ = std::move(parsed);
    return;
  }
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  auto aside = path_;
  aside += ".corrupt-" + std::to_string(stamp);
  std::filesystem::rename(path_, aside);
  set_aside_ = aside;
}

nlohmann::json SettingsFile::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::optional<nlohmann::json> SettingsFile::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return *it;
}

void SettingsFile::set(const std::string& key, nlohmann::json value) {
  std::lock_guard lock(mutex_);
  entries_[key] = std::move(value);
  dirty_ = true;
}

void SettingsFile::erase(const std::string& key) {
  std::lock_guard lock(mutex_);
  // Erasing an absent key leaves the flag alone, so it causes no write.
  if (entries_.erase(key) > 0) dirty_ = true;
}

void SettingsFile::clear() {
  std::lock_guard lock(mutex_);
  if (!entries_.empty()) dirty_ = true;
  entries_ = nlohmann::json::object();
}

void SettingsFile::reload() {
  std::lock_guard lock(mutex_);
  load_locked();
}

void SettingsFile::save() {
  std::lock_guard lock(mutex_);
  if (!dirty_) return;
  util::write_file_atomically(path_, entries_.dump(2));
  // Cleared only after the write returns; if it throws, the flag stays set and the next save tries
  // again.
  dirty_ = false;
}

bool SettingsFile::dirty() const {
  std::lock_guard lock(mutex_);
  return dirty_;
}

std::optional<std::filesystem::path> SettingsFile::set_aside() const {
  std::lock_guard lock(mutex_);
  return set_aside_;
}

std::shared_ptr<SettingsFile> SettingsStores::open(const std::string& name) {
  // "../a.json" fails on the slash and ".json" on the leading dot, so the path built below stays
  // directly inside folder_.
  const bool plain_name = !name.empty() && name.find('/') == std::string::npos &&
                          name.find('\\') == std::string::npos && name[0] != '.' && name.ends_with(".json");
  if (!plain_name) throw CommandError("Invalid store name: " + name);
  std::lock_guard lock(mutex_);
  auto& file = files_[name];
  if (!file) file = std::make_shared<SettingsFile>(folder_ / name);
  return file;
}

void SettingsStores::for_each(const std::function<void(SettingsFile&)>& visit) {
  // Held during the visits, so visit must not call open() or for_each() on the same object: the
  // mutex is not recursive.
  std::lock_guard lock(mutex_);
  for (auto& [_, file] : files_) visit(*file);
}

}  // namespace pelio::shell
