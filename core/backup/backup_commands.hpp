#pragma once
#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"

namespace pelio::backup {

// backup_export (the whole library as a .pelio file in the downloads folder)
// and backup_import (a .pelio file read by the host, merged after a safety
// copy). Both report their progress as "backup-progress" events. An import's
// settings part stays pending until the page calls backup_import_settle
// {token}; backup_pending_import answers {token, parts} of one that was cut
// short after its database commit, or null (see pending_import.hpp).
void register_backup_commands(shell::CommandRegistry& registry, shell::CoreContext& context);

}  // namespace pelio::backup
