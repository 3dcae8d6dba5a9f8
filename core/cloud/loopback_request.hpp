#pragma once
#include <string>
#include <string_view>

namespace pelio::cloud {

// What the browser's redirect to the loopback address carried. Members are
// empty when the query did not name them.
struct OAuthResult {
  std::string code;
  std::string error;
  std::string state;

  bool operator==(const OAuthResult&) const = default;
};

// Decodes a query value: "+" is a space, "%" with two hex digits is that
// byte, any other "%" stays as written. Invalid UTF-8 in the result becomes
// U+FFFD.
std::string percent_decode(std::string_view text);

// Reads `code`, `error` and `state` from the target of the request line (the
// text up to the first line feed); a later repeat of a name wins. Anything
// that is not a redirect gives empty members.
OAuthResult parse_redirect_request(std::string_view request);

// The page shown in the browser: success when there is a code and no error.
// The error text is HTML-escaped, since it comes from the address bar.
std::string reply_page(const OAuthResult& result);

// The complete HTTP response carrying `reply_page`.
std::string reply_message(const OAuthResult& result);

}  // namespace pelio::cloud
