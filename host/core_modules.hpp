#pragma once
#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"
#include "shell/granted_paths.hpp"

namespace pelio::host {

// Registers the bridge commands and resource routes of every core module.
void register_core_modules(shell::CommandRegistry& commands, shell::CoreContext& context,
                           const shell::GrantedPaths& granted_paths);

}  // namespace pelio::host
