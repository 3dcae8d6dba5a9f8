#pragma once
#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"

namespace pelio::storage {

// Library database (lib_*), full-text store (ft_*), content hash, book file
// store (book_*) and print hand-off (print_*) commands. The database
// pelio.db in the configuration folder is opened on the first command that
// needs it.
void register_storage_commands(shell::CommandRegistry& registry, shell::CoreContext& context);

}  // namespace pelio::storage
