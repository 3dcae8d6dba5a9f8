#pragma once
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/blob_store.hpp"

namespace pelio::net {

// One header as sent or received: name and value, in wire order. A name
// may repeat (Set-Cookie, Link …); repeats are kept as separate entries.
using Header = std::pair<std::string, std::string>;
using HeaderList = std::vector<Header>;

struct Request {
  std::string method = "GET";
  std::string url;
  HeaderList headers;
  shell::BlobPtr body;     // null or empty: the request carries no body
  std::string cancel_id;   // empty: the request cannot be cancelled by id
};

struct Response {
  int status = 0;
  std::string status_text;  // the status line's reason phrase ("" over HTTP/2)
  std::string url;          // the final address after redirects
  HeaderList headers;       // of the final response only
  shell::BlobPtr body;      // never null; empty for 1xx, 204, 205 and 304

  std::string_view text() const { return body->view(); }
};

struct HttpClientOptions {
  std::chrono::milliseconds connect_timeout{30'000};
  // A transfer that moves no byte for this long fails (a dead server must
  // not hold a worker forever; large downloads are not limited in total).
  std::chrono::seconds stall_timeout{120};
  int max_redirects = 20;
  // Off: a redirect answer is returned as it is, not followed.
  bool follow_redirects = true;
  // Only https addresses are requested, except plain http to a loopback
  // host when `allow_loopback_http` is set (local test servers).
  bool https_only = false;
  bool allow_loopback_http = false;
  size_t max_body_bytes = size_t{1} << 30;
  std::string user_agent = "Pelio Reader";  // a request's own User-Agent header wins
};

// A request that could not be made or completed; the text is for the user.
class HttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The request was cancelled by id, before it started or while it ran.
class RequestCancelled : public HttpError {
 public:
  RequestCancelled() : HttpError("Request cancelled") {}
};

}  // namespace pelio::net
