#pragma once
#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"

namespace pelio::net {

// Bridge commands of the outside HTTP facility:
//   http_fetch  {requestId?, method?, url, headers?, bodyBlobId?}
//               -> {status, statusText, url, headers, bodyBlobId}
//   http_cancel {requestId} -> null
void register_net_commands(shell::CommandRegistry& registry, shell::CoreContext& context);

}  // namespace pelio::net
