/*
 * Checks a message step by step and returns either the request or the text to reject it with.
 */
#include "shell/bridge_request.hpp"

namespace pelio::shell {

std::variant<BridgeRequest, std::string> parse_bridge_request(std::string_view text) {
  // Invalid JSON gives a discarded value, which the object test below rejects.
  const Json request = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
    return std::string("Malformed message: expected {\"cmd\": name, \"args\": {...}}");
  }
  BridgeRequest parsed{request["cmd"].get<std::string>(), request.value("args", Json::object())};
  // The default above covers only a missing key; an explicit null still arrives here.
  if (parsed.args.is_null()) parsed.args = Json::object();
  if (!parsed.args.is_object()) return "Malformed message: args of " + parsed.name + " must be an object";
  return parsed;
}

}  // namespace pelio::shell
