/*
 * Connects the page's HTTP commands to one shared HttpClient. Arguments are checked and turned
 * into a Request, the call waits in send, and the answer goes back as JSON with the body left in
 * the blob store under an id. Both handlers hold the same client, because a cancel reaches a
 * request only through the registry of the client that runs it.
 */
#include "net/net_commands.hpp"

#include <memory>

#include "net/byte_string.hpp"
#include "net/http_client.hpp"
#include "util/utf.hpp"

namespace pelio::net {
namespace {

using shell::CommandError;
using shell::Json;

// Ids are what the page chose: text, or a number we key by its decimal form.
std::string request_id(const Json& args, bool required) {
  const auto it = args.find("requestId");
  if (it == args.end() || it->is_null()) {
    if (required) throw CommandError("Missing argument: requestId");
    return {};
  }
  if (it->is_string()) return it->get<std::string>();
  // The decimal form makes 7 and "7" the same id, so a request started with one can be cancelled
  // with the other. 7.0 is not an integer to the JSON type and is refused.
  if (it->is_number_integer()) return it->dump();
  throw CommandError("Argument requestId must be text or a whole number");
}

HeaderList parse_headers(const Json& args) {
  const auto it = args.find("headers");
  if (it == args.end() || it->is_null()) return {};
  const auto invalid = [] { return CommandError("Argument headers must be a list of [name, value] pairs of text"); };
  if (!it->is_array()) throw invalid();
  HeaderList headers;
  for (const Json& pair : *it) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) throw invalid();
    const auto name = pair[0].get<std::string>();
    auto name_bytes = text_to_byte_string(name);
    auto value_bytes = text_to_byte_string(pair[1].get<std::string>());
    // Names and values go out as bytes, one per character: é (U+00E9) fits, while € (U+20AC) does
    // not and fails the whole call.
    if (!name_bytes || !value_bytes) throw CommandError("Header " + name + " has a character above U+00FF");
    headers.emplace_back(std::move(*name_bytes), std::move(*value_bytes));
  }
  return headers;
}

Request parse_fetch_request(const Json& args, const shell::BlobStore& blobs) {
  Request request;
  request.url = shell::require_string(args, "url");
  // An absent or null method leaves the default GET of Request in place.
  if (args.contains("method") && !args["method"].is_null()) request.method = shell::require_string(args, "method");
  request.headers = parse_headers(args);
  if (args.contains("bodyBlobId") && !args["bodyBlobId"].is_null())
    request.body = blobs.get(shell::require_string(args, "bodyBlobId"));
  request.cancel_id = request_id(args, false);
  return request;
}

Json headers_json(const HeaderList& headers) {
  Json list = Json::array();
  for (const auto& [name, value] : headers)
    list.push_back(Json::array({byte_string_to_text(name), byte_string_to_text(value)}));
  return list;
}

}  // namespace

void register_net_commands(shell::CommandRegistry& registry, shell::CoreContext& context) {
  auto client = std::make_shared<HttpClient>();

  // context is captured by reference and must outlive the registered command; the client is kept
  // alive by the shared_ptr.
  registry.add("http_fetch", [client, &context](const Json& args) -> Json {
    Response response = client->send(parse_fetch_request(args, context.blobs));
    return {{"status", response.status},
            {"statusText", byte_string_to_text(response.status_text)},
            {"url", util::sanitize_utf8(response.url)},
            {"headers", headers_json(response.headers)},
            {"bodyBlobId", context.blobs.add(std::move(response.body))}};
  });

  // On the main loop, not the worker pool: a cancel must not queue behind
  // the very requests it is meant to stop. It only flips a flag.
  registry.add(
      "http_cancel",
      [client](const Json& args) -> Json {
        client->cancel(request_id(args, true));
        return nullptr;
      },
      shell::CommandThread::Main);
}

}  // namespace pelio::net
