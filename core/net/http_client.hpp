#pragma once
#include <string>

#include "net/cancellation.hpp"
#include "net/http_types.hpp"

namespace pelio::net {

// HTTP and HTTPS requests on behalf of the page and of core modules (token
// requests, catalogue downloads). Method, headers and body go out as given;
// redirects are followed by the web's fetch rules, only to http and https.
// Thread-safe: each `send` runs on the calling thread, and any thread may
// `cancel` a request by its id. Nothing about a request is logged.
class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});

  // Throws HttpError with a readable reason when the request cannot be made
  // or completed; RequestCancelled ("Request cancelled") when its id was
  // cancelled before or while it ran. HTTP error statuses are responses.
  Response send(Request request);

  // Cancels the running request with this id, or the next one to start with
  // it when none is running yet.
  void cancel(const std::string& id);

  const HttpClientOptions& options() const { return options_; }

 private:
  HttpClientOptions options_;
  CancellationRegistry cancels_;
};

}  // namespace pelio::net
