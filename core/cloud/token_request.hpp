#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net/http_client.hpp"

namespace pelio::cloud {

using Form = std::vector<std::pair<std::string, std::string>>;

// "application/x-www-form-urlencoded": every byte but the unreserved ones
// percent-encoded, pairs joined with "&".
std::string form_encode(const Form& form);
std::string url_encode(const std::string& text);

// The client used for every token and drive request: redirects off, https
// only (plain http to a loopback host when `allow_loopback_http`).
net::HttpClientOptions cloud_http_options(bool allow_loopback_http);

// Posts `form` to the token endpoint. Returns the body of a 2xx answer;
// otherwise throws CloudError with the status, a space and the body, or
// the client's text when no answer came.
std::string oauth_token_request(net::HttpClient& client, const std::string& url, const Form& form);

// The tokens of one linked provider. Never logged, never in a file.
struct TokenRecord {
  std::string access_token;
  std::string refresh_token;
  int64_t expires_at = 0;  // milliseconds since the epoch

  bool operator==(const TokenRecord&) const = default;
};

std::string token_record_json(const TokenRecord& record);
// Throws CloudError for a record that is not one of ours.
TokenRecord token_record_from_json(const std::string& text);

// Reads a token answer. Without `previous` (a code exchange) it must carry
// both tokens; a refresh answer needs only the access token and keeps the
// previous refresh token when it brings none. `expires_in` defaults to 3600 s.
TokenRecord token_record_from_answer(const std::string& answer, int64_t now_ms, const TokenRecord* previous);

}  // namespace pelio::cloud
