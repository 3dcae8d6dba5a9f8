#pragma once
#include <string>
#include <string_view>
#include <variant>

#include "shell/command_registry.hpp"

namespace pelio::shell {

struct BridgeRequest {
  std::string name;  // the command
  Json args;         // always an object
};

// Parses one message of the page: {"cmd": name, "args": {...}}, where args
// may be left out or null. Anything else gives the message to reject it with.
std::variant<BridgeRequest, std::string> parse_bridge_request(std::string_view text);

}  // namespace pelio::shell
