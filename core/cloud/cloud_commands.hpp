#pragma once
#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"

namespace pelio::cloud {

// Bridge commands of cloud sync. Tokens and sign-in codes never cross the
// bridge; the page sees which provider is linked and the sync's outcome.
//   cloud_status     {}          -> {active: key|null, label, lastSync, providers: [{key, label, configured}]}
//   cloud_connect    {provider}  -> {active, label}   (browser sign-in, code exchange, tokens to the keyring;
//                                                     "cloud-sign-in" {provider, step: "finishing"} once the browser answered)
//   cloud_disconnect {provider}  -> null             (fails when the keyring entry cannot be removed)
//   cloud_pull       {provider}  -> {parts: object|null, booksAdded}
//   cloud_push       {provider}  -> {changed: true} | {changed: false, lastSync}
// A sync is cloud_pull, the page merging `parts` into its settings map and
// flushing it, then cloud_push; `changed` asks for another pull first.
void register_cloud_commands(shell::CommandRegistry& registry, shell::CoreContext& context);

}  // namespace pelio::cloud
