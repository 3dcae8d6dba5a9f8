/*
 * Sends a request through the HTTP client and repeats it when the answer suggests that a later try
 * may succeed. Both public send methods share one loop, which adds the bearer token if wanted,
 * renews it once after a 401, and waits between tries on 429 and 5xx.
 */
#include "cloud/drive_http.hpp"

#include <optional>
#include <thread>

#include "cloud/cloud_error.hpp"
#include "net/request_rules.hpp"

namespace pelio::cloud {
namespace {

bool is_retryable(int status) { return status == 429 || (status >= 500 && status <= 599); }

// Retry-After in whole seconds; an HTTP date or nothing gives none.
std::optional<std::chrono::milliseconds> retry_after(const net::Response& response) {
  const std::string value = header_value(response, "Retry-After");
  // At most six digits, so std::stol cannot overflow: the largest value is 999999 seconds.
  if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 6) return std::nullopt;
  return std::chrono::seconds(std::stol(value));
}

}  // namespace

bool is_ok(const net::Response& response) { return response.status >= 200 && response.status <= 299; }

std::string header_value(const net::Response& response, std::string_view name) {
  for (const auto& [key, value] : response.headers)
    if (net::header_name_is(key, name)) return value;
  return {};
}

DriveHttp::DriveHttp(net::HttpClient& client, TokenSource token, RetryPolicy policy, Sleep sleep)
    : client_(client), token_(std::move(token)), policy_(policy), sleep_(std::move(sleep)) {
  if (!sleep_) sleep_ = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
}

net::Response DriveHttp::send(const net::Request& request) { return send_with_retries(request, true); }

net::Response DriveHttp::send_anonymous(const net::Request& request) { return send_with_retries(request, false); }

net::Response DriveHttp::send_with_retries(const net::Request& request, bool authorised) {
  auto pause = policy_.first_pause;
  bool refreshed = false;
  for (int attempt = 1;; ++attempt) {
    // The client consumes the request it is given, so each try sends a fresh copy with the current
    // token.
    net::Request sent = request;
    if (authorised) sent.headers.emplace_back("Authorization", "Bearer " + token_(false));
    net::Response response;
    try {
      response = client_.send(std::move(sent));
    } catch (const net::HttpError& error) {
      throw CloudError(error.what());
    }
    if (authorised && response.status == 401 && !refreshed) {
      // The token was revoked or expired early: one more try with a new one.
      token_(true);
      refreshed = true;
      // Cancels the loop's increment, so the token renewal does not use up one of the policy's
      // attempts.
      --attempt;
      continue;
    }
    if (!is_retryable(response.status) || attempt >= policy_.attempts) return response;
    // With the default policy and no Retry-After, the pauses are 1, 2, 4 and 8 seconds before the
    // fifth and last try. A Retry-After of 120 is cut to 60 seconds.
    sleep_(std::min(retry_after(response).value_or(pause), policy_.longest_pause));
    pause = std::min(pause * 2, policy_.longest_pause);
  }
}

}  // namespace pelio::cloud
