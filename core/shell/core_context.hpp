#pragma once
#include <functional>
#include <string>

#include "shell/app_paths.hpp"
#include "shell/blob_store.hpp"
#include "shell/command_registry.hpp"
#include "shell/settings_store.hpp"

namespace pelio::shell {

// Sends a named event with a JSON payload to the page (progress of long
// work, open-with, drag and drop). Callable from any thread.
using EventSink = std::function<void(const std::string& event, const Json& payload)>;

// What every core module's commands share. Created once by the host (or a
// test) and outliving every command. Each module exposes
//   void register_<module>_commands(CommandRegistry&, CoreContext&);
// and keeps its own state in objects captured by its handlers.
struct CoreContext {
  explicit CoreContext(AppPaths app_paths, EventSink sink = {})
      : paths(std::move(app_paths)), stores(paths.data_dir), emit(std::move(sink)) {
    if (!emit) emit = [](const std::string&, const Json&) {};
  }

  AppPaths paths;
  BlobStore blobs;
  SettingsStores stores;
  EventSink emit;
};

}  // namespace pelio::shell
