/*
 * Derives the next request of a redirect chain from the one before it, changing method, body and
 * headers as the status and the two origins demand. Since it edits the previous request, a header
 * removed at one hop does not come back at a later one, even if that returns to the first origin.
 */
#include "net/redirect_policy.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace pelio::net {
namespace {

// Compares with upper-case names, so the method must be normalised already. A PUT answered with
// 301 stays a PUT with its body; answered with 303 it becomes a GET.
bool turns_into_get(long status, const std::string& method) {
  if (status == 303) return method != "GET" && method != "HEAD";
  return (status == 301 || status == 302) && method == "POST";
}

template <size_t N>
void remove_headers(HeaderList& headers, const std::array<std::string_view, N>& names) {
  std::erase_if(headers, [&](const Header& header) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view name) { return header_name_is(header.first, name); });
  });
}

constexpr std::array<std::string_view, 5> kBodyHeaders = {"Content-Encoding", "Content-Language", "Content-Location",
                                                          "Content-Type", "Content-Length"};
constexpr std::array<std::string_view, 3> kCredentialHeaders = {"Authorization", "Cookie", "Proxy-Authorization"};

}  // namespace

bool is_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Request redirected_request(Request previous, long status, const HttpUrl& from, const HttpUrl& to) {
  Request next = std::move(previous);
  next.url = to.text;
  if (turns_into_get(status, next.method)) {
    next.method = "GET";
    next.body = nullptr;
    remove_headers(next.headers, kBodyHeaders);
  }
  // Scheme and port count too: going from https to http on the same host drops the credentials.
  if (!from.same_origin(to)) remove_headers(next.headers, kCredentialHeaders);
  return next;
}

}  // namespace pelio::net
