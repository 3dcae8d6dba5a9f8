#pragma once
#include "net/http_types.hpp"
#include "net/request_rules.hpp"

namespace pelio::net {

bool is_redirect_status(long status);  // 301, 302, 303, 307, 308

// The request to send after a redirect, by the web's fetch rules: 303 turns
// every method but HEAD into a bodiless GET, 301 and 302 do so for POST,
// 307 and 308 resend method and body. A body that is dropped takes its
// describing headers with it; credentials (Authorization, Cookie,
// Proxy-Authorization) are not carried to another origin.
Request redirected_request(Request previous, long status, const HttpUrl& from, const HttpUrl& to);

}  // namespace pelio::net
