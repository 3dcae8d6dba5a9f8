#pragma once
#include <functional>
#include <string>

#include "shell/app_paths.hpp"
#include "shell/blob_store.hpp"
#include "shell/closing.hpp"
#include "shell/command_registry.hpp"
#include "shell/resource_router.hpp"
#include "shell/settings_store.hpp"

namespace pelio::shell {

// Sends a named event with a JSON payload to the page (progress of long
// work, open-with, drag and drop). Callable from any thread.
using EventSink = std::function<void(const std::string& event, const Json& payload)>;

// Hands a file path or URL to the desktop's default application (the host
// supplies it; tests may record the calls). Throws on failure.
using Opener = std::function<void(const std::string& path_or_url)>;

// What every core module's commands share. Created once by the host (or a
// test) and outliving every command. Resources a module serves to the page
// (page images, book entries, covers) go through `resources`. Each module exposes
//   void register_<module>_commands(CommandRegistry&, CoreContext&);
// and keeps its own state in objects captured by its handlers.
struct CoreContext {
  explicit CoreContext(AppPaths app_paths, EventSink sink = {}, Opener opener = {})
      : paths(std::move(app_paths)), stores(paths.data_dir), emit(std::move(sink)), open(std::move(opener)) {
    if (!emit) emit = [](const std::string&, const Json&) {};
    if (!open) open = [](const std::string&) { throw CommandError("No opener available"); };
  }

  AppPaths paths;
  BlobStore blobs;
  SettingsStores stores;
  ResourceRouter resources;  // pelio://app/<prefix>… served from core
  EventSink emit;
  Opener open;
  // Run by the host before it joins its workers at exit.
  Closing closing;
};

}  // namespace pelio::shell
