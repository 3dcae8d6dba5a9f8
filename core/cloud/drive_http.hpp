#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "net/http_client.hpp"

namespace pelio::cloud {

// How a throttled or failing service is retried: 429 and 5xx answers are
// tried again up to `attempts` times in all, after the service's
// Retry-After (seconds) when it gives one, else after a doubling pause.
struct RetryPolicy {
  int attempts = 5;
  std::chrono::milliseconds first_pause{1'000};
  std::chrono::milliseconds longest_pause{60'000};
};

// Sends drive requests with "Authorization: Bearer <token>". `token(true)`
// must return a freshly refreshed token: a 401 is tried once more with one.
class DriveHttp {
 public:
  using TokenSource = std::function<std::string(bool force_refresh)>;
  using Sleep = std::function<void(std::chrono::milliseconds)>;

  DriveHttp(net::HttpClient& client, TokenSource token, RetryPolicy policy = {}, Sleep sleep = {});

  // The final answer (any status); throws CloudError when none came.
  net::Response send(const net::Request& request);
  // The same without the Authorization header (pre-authenticated addresses).
  net::Response send_anonymous(const net::Request& request);

 private:
  net::Response send_with_retries(const net::Request& request, bool authorised);

  net::HttpClient& client_;
  TokenSource token_;
  RetryPolicy policy_;
  Sleep sleep_;
};

bool is_ok(const net::Response& response);  // 2xx
std::string header_value(const net::Response& response, std::string_view name);

}  // namespace pelio::cloud
