#pragma once
#include <functional>
#include <memory>

#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"
#include "shell/granted_paths.hpp"
#include "shell/pending_open.hpp"

namespace pelio::shell {

// Host state the shell commands work on, owned by the host.
struct ShellState {
  PendingOpen pending_open;
  GrantedPaths granted_paths;
  // Asks for `file` to be saved soon; several requests close together are
  // written once. The host batches them on its main loop.
  std::function<void(std::shared_ptr<SettingsFile> file)> schedule_save;
};

// True for the addresses the opener hands to the desktop: http, https, mailto.
bool is_openable_url(std::string_view url);

// take_pending_open_file, file_stat, file_read, blob_release and the
// settings store commands (store_load, store_set, store_delete, store_clear,
// store_reload, store_save).
void register_shell_commands(CommandRegistry& commands, CoreContext& context, ShellState& state);

}  // namespace pelio::shell
