#pragma once
#include <gtk/gtk.h>

#include "shell/command_registry.hpp"
#include "shell/granted_paths.hpp"

namespace pelio::host {

// The desktop's open-file dialog. `options`: multiple (false), directory
// (false), filters [{name, extensions}]. Returns a path, a list of paths, or
// null when cancelled; chosen paths become readable by the page.
shell::Json run_open_dialog(GtkWindow* parent, const shell::Json& options, shell::GrantedPaths& granted);

}  // namespace pelio::host
