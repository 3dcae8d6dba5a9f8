#pragma once
#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"

namespace pelio::shell {

// download_save: writes a blob's bytes ({name, blobId}) or a text
// ({name, text}) into the downloads folder and answers {name} with the name
// actually written. download_show_file ({name}, a name download_save
// answered): shows that file in the desktop's file manager.
void register_download_commands(CommandRegistry& commands, CoreContext& context);

}  // namespace pelio::shell
