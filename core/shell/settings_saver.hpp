#pragma once
#include <exception>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "shell/core_context.hpp"
#include "shell/settings_store.hpp"

namespace pelio::shell {

// The event the page gets when a settings store file starts failing to save:
// {"file": "pelio-settings.json", "reason": "disk full"}.
inline constexpr const char* kSettingsSaveFailedEvent = "settings-save-failed";

// Why a save failed, in the words the user is shown: "disk full", "the data
// folder is read-only", … and the system's own text for anything else.
std::string save_failure_reason(const std::exception& error);

// Saves settings store files and tells the page once when one cannot be
// written. The unsaved changes stay in memory and every later save tries
// again; a save that works ends the failure, so a new one is told again.
// Thread-safe.
class SettingsSaver {
 public:
  explicit SettingsSaver(EventSink emit) : emit_(std::move(emit)) {}

  // True when the file is saved (or had nothing to save). Never throws.
  bool save(SettingsFile& file);
  // Saves every opened store file; true when all are saved.
  bool save_all(SettingsStores& stores);

 private:
  EventSink emit_;
  std::mutex mutex_;
  std::set<std::filesystem::path> failing_;
};

}  // namespace pelio::shell
