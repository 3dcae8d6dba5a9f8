/*
 * Hands one command registry and one core context to each module's own register function, one call
 * after another. The code keeps no state: what the modules share is the two references the caller
 * passes in, and what they register ends up in that registry or context.
 */
#include "core_modules.hpp"

#include "analysis/analysis_commands.hpp"
#include "backup/backup_commands.hpp"
#include "bundle/bundle_commands.hpp"
#include "cloud/cloud_commands.hpp"
#include "comic/comic_commands.hpp"
#include "epub/epub_commands.hpp"
#include "fb2/fb2_commands.hpp"
#include "library/library_commands.hpp"
#include "mobi/mobi_commands.hpp"
#include "net/net_commands.hpp"
#include "pdf/pdf_commands.hpp"
#include "print/print_commands.hpp"
#include "shell/download_commands.hpp"
#include "storage/storage_commands.hpp"
#include "text/text_commands.hpp"

namespace pelio::host {

// A module's commands join the registry through its call in this body; including its header alone
// registers nothing.
void register_core_modules(shell::CommandRegistry& commands, shell::CoreContext& context,
                           const shell::GrantedPaths& granted_paths) {
  storage::register_storage_commands(commands, context);
  net::register_net_commands(commands, context);
  // Text commands also get the granted paths, by const reference, so they cannot grant a path
  // through it.
  text::register_text_commands(commands, context, granted_paths);
  pdf::register_pdf_commands(commands, context);
  epub::register_epub_commands(commands, context);
  analysis::register_analysis_commands(commands, context);
  library::register_library_commands(commands, context);
  mobi::register_mobi_commands(commands, context);
  fb2::register_fb2_commands(commands, context);
  comic::register_comic_commands(commands, context);
  shell::register_download_commands(commands, context);
  cloud::register_cloud_commands(commands, context);
  backup::register_backup_commands(commands, context);
  bundle::register_bundle_commands(commands, context);
  print::register_print_commands(commands, context);
}

}  // namespace pelio::host
