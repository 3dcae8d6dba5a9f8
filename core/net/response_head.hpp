#pragma once
#include <string>
#include <string_view>

#include "net/http_types.hpp"

namespace pelio::net {

// Collects the status line's reason phrase and the header fields of the
// last response head libcurl reports. Every new status line (an interim
// 1xx answer, a proxy's CONNECT answer) starts over, and lines after the
// blank line that ends a head (chunked trailers) are ignored.
class ResponseHeadParser {
 public:
  // One line as libcurl's header callback delivers it, line ending included.
  void feed(std::string_view line);

  const std::string& status_text() const { return status_text_; }
  const HeaderList& headers() const { return headers_; }
  HeaderList take_headers() { return std::move(headers_); }

 private:
  void start_response(std::string_view status_line);
  void add_field(std::string_view line);

  std::string status_text_;
  HeaderList headers_;
  bool in_head_ = false;
};

bool is_null_body_status(long status);  // 1xx, 204, 205, 304

}  // namespace pelio::net
