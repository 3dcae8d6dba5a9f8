#pragma once
#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"

namespace pelio::print {

// print_text {name, text}: typesets the text under the title `name` into the
// print folder's PDF (progress as "print-progress" {percent}) and hands it to
// the desktop's PDF application. Answers {"opened": true}, or
// {"savedAt": path} when no application took the file.
void register_print_commands(shell::CommandRegistry& registry, shell::CoreContext& context);

}  // namespace pelio::print
