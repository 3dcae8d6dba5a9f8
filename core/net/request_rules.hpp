#pragma once
#include <string>
#include <string_view>

#include "net/http_types.hpp"

namespace pelio::net {

// An address the client may request: http or https, parsed and normalised.
struct HttpUrl {
  std::string text;    // normalised form handed to libcurl
  std::string scheme;  // "http" or "https"
  std::string host;
  std::string port;    // explicit or the scheme's default

  bool same_origin(const HttpUrl& other) const {
    return scheme == other.scheme && host == other.host && port == other.port;
  }
};

// Throws HttpError for an unparsable address or one whose scheme is not
// http or https. The address itself is kept out of the message (its query
// may carry a token).
HttpUrl parse_http_url(const std::string& url);

// Checks the method is an HTTP token and upper-cases the standard ones
// (delete, get, head, options, post, put) as the web's request interface does.
std::string normalise_method(std::string_view method);

// Refuses header names that are not HTTP tokens and values with CR, LF or
// NUL, which would let a value smuggle extra header lines into the request.
void check_headers(const HeaderList& headers);

// GET and HEAD requests carry no body.
void check_body_allowed(std::string_view method, const shell::BlobPtr& body);

bool header_name_is(std::string_view name, std::string_view wanted);  // ASCII case-insensitive
bool has_header(const HeaderList& headers, std::string_view name);

}  // namespace pelio::net
