#pragma once
#include <string>

#include "net/http_client.hpp"
#include "net/request_rules.hpp"

namespace pelio::cloud::testing {

// What the system browser does with the authorisation address: asks the
// provider, then follows its redirect to the loopback listener.
inline void follow_sign_in(const std::string& url) {
  net::HttpClientOptions options;
  options.follow_redirects = false;
  net::HttpClient client(options);
  const net::Response answer = client.send({"GET", url, {}, nullptr, {}});
  for (const auto& [name, value] : answer.headers)
    if (net::header_name_is(name, "Location")) client.send({"GET", value, {}, nullptr, {}});
}

}  // namespace pelio::cloud::testing
