/*
 * Sends a request and follows its redirects hop by hop until an answer is final. The first address
 * and each redirect target are parsed and must pass the transport rule before a request goes out
 * to them. The cancel registration is entered first and held until the send returns or throws, so
 * one id covers the whole chain of hops.
 */
#include "net/http_client.hpp"

#include "net/curl_transfer.hpp"
#include "net/redirect_policy.hpp"
#include "net/request_rules.hpp"
#include "net/response_head.hpp"

namespace pelio::net {
namespace {

HttpUrl validated(Request& request) {
  // Normalising comes first because check_body_allowed compares with upper-case names: "get" with
  // a body is refused only once it reads "GET".
  request.method = normalise_method(request.method);
  check_headers(request.headers);
  check_body_allowed(request.method, request.body);
  HttpUrl url = parse_http_url(request.url);
  request.url = url.text;
  return url;
}

bool is_loopback_host(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

void check_transport(const HttpUrl& url, const HttpClientOptions& options) {
  if (!options.https_only || url.scheme == "https") return;
  if (options.allow_loopback_http && is_loopback_host(url.host)) return;
  throw HttpError("Refused: this request needs an https address");
}

HttpUrl redirect_target(const HopResult& hop) {
  if (!hop.redirect_url) throw HttpError("Redirect refused: the new address is not valid");
  try {
    return parse_http_url(*hop.redirect_url);
  } catch (const HttpError& error) {
    throw HttpError(std::string("Redirect refused: ") + error.what());
  }
}

Response final_response(HopResult hop) {
  Response response;
  response.status = static_cast<int>(hop.status);
  response.status_text = std::move(hop.status_text);
  response.url = std::move(hop.url);
  response.headers = std::move(hop.headers);
  if (is_null_body_status(hop.status)) hop.body.clear();
  response.body = shell::make_memory_blob(std::move(hop.body));
  return response;
}

}  // namespace

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)) {}

Response HttpClient::send(Request request) {
  const auto registration = cancels_.enter(request.cancel_id);
  CancelToken& token = registration.token();
  if (token.cancelled()) throw RequestCancelled();
  HttpUrl url = validated(request);
  check_transport(url, options_);

  CurlTransfer transfer(options_);
  for (int redirects = 0;; ++redirects) {
    HopResult hop = transfer.perform(request, token);
    // A redirect status without a Location header is an ordinary answer.
    if (!options_.follow_redirects || !is_redirect_status(hop.status) || !has_header(hop.headers, "Location"))
      return final_response(std::move(hop));
    // With max_redirects at 20, twenty redirects are followed and the twenty-first throws.
    if (redirects == options_.max_redirects)
      throw HttpError("Too many redirects (more than " + std::to_string(options_.max_redirects) + ")");
    HttpUrl next = redirect_target(hop);
    check_transport(next, options_);
    // Must run before url is replaced: the origins of both addresses decide whether credentials
    // stay.
    request = redirected_request(std::move(request), hop.status, url, next);
    url = std::move(next);
  }
}

void HttpClient::cancel(const std::string& id) { cancels_.cancel(id); }

}  // namespace pelio::net
