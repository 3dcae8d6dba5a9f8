/*
 * Wraps SettingsFile::save so that a failure becomes a log line and a false result. The set of
 * failing paths decides whether the page is told: a path enters it on its first failure and leaves
 * it on the next success.
 */
#include "shell/settings_saver.hpp"

#include <cerrno>
#include <iostream>
#include <system_error>

#include "util/ascii.hpp"

namespace pelio::shell {

std::string save_failure_reason(const std::exception& error) {
  const auto* system = dynamic_cast<const std::system_error*>(&error);
  if (!system) return error.what();
  switch (system->code().value()) {
    case ENOSPC:
    case EDQUOT:
      return "disk full";
    case EROFS:
      return "the data folder is read-only";
    case EACCES:
    case EPERM:
      return "no permission to write in the data folder";
    default: {
      std::string text = system->code().message();
      if (!text.empty()) text[0] = util::ascii_lower(text.substr(0, 1))[0];
      return text;
    }
  }
}

bool SettingsSaver::save(SettingsFile& file) {
  try {
    file.save();
  } catch (const std::exception& error) {
    std::cerr << "pelio: " << file.path().filename().string() << " not saved: " << error.what() << '\n';
    bool first_failure = false;
    {
      std::lock_guard lock(mutex_);
      // insert reports true only for a path not yet in the set, which marks the first failure of a
      // run. The lock ends with this block, so emit_ runs without it.
      first_failure = failing_.insert(file.path()).second;
    }
    if (first_failure) {
      emit_(kSettingsSaveFailedEvent, {{"file", file.path().filename().string()}, {"reason", save_failure_reason(error)}});
    }
    return false;
  }
  std::lock_guard lock(mutex_);
  failing_.erase(file.path());
  return true;
}

bool SettingsSaver::save_all(SettingsStores& stores) {
  bool all = true;
  // save(file) stands left of && so that one failure does not stop the remaining files from being
  // saved.
  stores.for_each([&](SettingsFile& file) { all = save(file) && all; });
  return all;
}

}  // namespace pelio::shell
