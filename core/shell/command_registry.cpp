/*
 * Stores handlers by name and runs them on the caller's thread; the helpers below let a handler
 * check its arguments, throwing CommandError with the text to show.
 */
#include "shell/command_registry.hpp"

namespace pelio::shell {

void CommandRegistry::add(std::string name, Handler handler, CommandThread thread) {
  // When the name is taken, emplace leaves the first handler in place.
  const auto [_, inserted] = commands_.emplace(std::move(name), Command{std::move(handler), thread});
  if (!inserted) throw std::logic_error("command registered twice");
}

const CommandRegistry::Command* CommandRegistry::find(std::string_view name) const {
  const auto it = commands_.find(name);
  // Map entries do not move, so the pointer stays valid as further commands are added.
  return it == commands_.end() ? nullptr : &it->second;
}

Json CommandRegistry::invoke(std::string_view name, const Json& args) const {
  const Command* command = find(name);
  if (!command) throw CommandError("Unknown command: " + std::string(name));
  return command->handler(args);
}

// The result refers into `args` and must not outlive it; null counts as missing.
const Json& require_field(const Json& args, std::string_view key) {
  if (!args.is_object()) throw CommandError("Arguments must be an object");
  const auto it = args.find(key);
  if (it == args.end() || it->is_null()) throw CommandError("Missing argument: " + std::string(key));
  return *it;
}

std::string require_string(const Json& args, std::string_view key) {
  const Json& value = require_field(args, key);
  if (!value.is_string()) throw CommandError("Argument " + std::string(key) + " must be text");
  return value.get<std::string>();
}

}  // namespace pelio::shell
