#pragma once
#include <optional>
#include <string>

#include "net/cancellation.hpp"
#include "net/curl_handles.hpp"
#include "net/http_types.hpp"

namespace pelio::net {

// What one request/response exchange (one hop of a redirect chain) gave.
struct HopResult {
  long status = 0;
  std::string status_text;
  std::string url;                          // the address actually requested
  HeaderList headers;
  std::string body;
  std::optional<std::string> redirect_url;  // Location resolved against url
};

// Runs single exchanges on one libcurl handle, so the hops of a redirect
// chain reuse its connections. Redirects are not followed here: the caller
// decides each hop. Waits on the network through a multi handle that a
// cancel can wake at once.
class CurlTransfer {
 public:
  explicit CurlTransfer(const HttpClientOptions& options);

  // `request` must already be validated. Throws RequestCancelled or HttpError.
  HopResult perform(const Request& request, CancelToken& token);

  struct Sink;  // where libcurl's callbacks deliver; defined with them

 private:
  void configure(const Request& request, const CurlHeaderList& header_lines, Sink& sink, char* error_buffer);
  void configure_method(const Request& request);
  CURLcode run(CancelToken& token);

  const HttpClientOptions& options_;
  CurlEasy easy_;
  CurlMulti multi_;
};

}  // namespace pelio::net
