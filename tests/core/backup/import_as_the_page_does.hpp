#pragma once
// What the page does with a backup import's parts, for tests and trials that
// run without a page: it appends the highlights whose id the settings map
// lacks (as applyPelioData does), lets the settings reach core, then settles
// the import; at start it first asks for an import left pending.
#include <set>
#include <string>

#include "shell/command_registry.hpp"
#include "shell/settings_store.hpp"

namespace pelio::backup::testing {

inline constexpr const char* kHighlightsKey = "pelio_highlights";

inline shell::Json stored_highlights(const shell::SettingsFile& settings) {
  const auto text = settings.get(kHighlightsKey);
  if (!text || !text->is_string()) return shell::Json::array();
  auto list = shell::Json::parse(text->get<std::string>(), nullptr, false);
  return list.is_array() ? list : shell::Json::array();
}

inline void merge_highlights(shell::SettingsFile& settings, const shell::Json& parts) {
  shell::Json list = stored_highlights(settings);
  std::set<std::string> known;
  for (const auto& item : list) known.insert(item.value("id", shell::Json()).dump());
  for (const auto& item : parts.value("highlights", shell::Json::array()))
    if (known.insert(item.value("id", shell::Json()).dump()).second) list.push_back(item);
  settings.set(kHighlightsKey, list.dump());
}

// After backup_import answered: merge, then settle.
inline void finish_import(shell::CommandRegistry& commands, shell::SettingsFile& settings, const shell::Json& answer) {
  merge_highlights(settings, answer["parts"]);
  commands.invoke("backup_import_settle", {{"token", answer["pendingImport"]}});
}

// The start-up step: completes an import cut short after its commit; true when there was one.
inline bool complete_pending_import(shell::CommandRegistry& commands, shell::SettingsFile& settings) {
  const shell::Json pending = commands.invoke("backup_pending_import", shell::Json::object());
  if (pending.is_null()) return false;
  merge_highlights(settings, pending["parts"]);
  commands.invoke("backup_import_settle", {{"token", pending["token"]}});
  return true;
}

}  // namespace pelio::backup::testing
