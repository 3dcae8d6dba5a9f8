// One message of the page, as the bridge receives it.
#include <variant>

#include "fuzz_input.hpp"
#include "shell/bridge_request.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parsed = pelio::shell::parse_bridge_request(pelio::fuzz::as_text(data, size));
  if (const auto* request = std::get_if<pelio::shell::BridgeRequest>(&parsed)) {
    if (!request->args.is_object()) pelio::fuzz::fail("arguments that are not an object were accepted");
    // Replies and events are written back with dump(); it must cope with anything parsed.
    (void)request->args.dump(-1, ' ', false, pelio::shell::Json::error_handler_t::replace);
  }
  return 0;
}
