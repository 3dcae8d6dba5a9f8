/*
 * Checks and normalises the parts of a request before they are sent, and compares header names
 * without regard to case. Address parsing is left to libcurl's URL API, and scheme, host, port and
 * final text are read back from that one parsed form. A broken rule throws HttpError. The body
 * check relies on the method having been normalised first.
 */
#include "net/request_rules.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "net/curl_handles.hpp"
#include "util/ascii.hpp"

namespace pelio::net {
namespace {

// An absent part and a failed query both give an empty string, so callers must test the parts they
// cannot do without.
std::string url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, flags) != CURLUE_OK) return {};
  const CurlString owned(raw);
  return owned ? std::string(owned.get()) : std::string();
}

bool is_token_char(unsigned char c) {
  static constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  return std::isalnum(c) || kSymbols.find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return is_token_char(c); });
}

}  // namespace

HttpUrl parse_http_url(const std::string& url) {
  const CurlUrl parsed = make_curl_url();
  // CURLU_NON_SUPPORT_SCHEME lets a scheme unknown to libcurl through, so that the check below can
  // name it in its message. An address with no scheme at all fails here.
  if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) != CURLUE_OK)
    throw HttpError("Invalid URL");
  HttpUrl result;
  result.scheme = util::ascii_lower(url_part(parsed.get(), CURLUPART_SCHEME));
  if (result.scheme != "http" && result.scheme != "https")
    throw HttpError("Unsupported URL scheme \"" + result.scheme + "\": only http and https are allowed");
  result.host = util::ascii_lower(url_part(parsed.get(), CURLUPART_HOST));
  if (result.host.empty()) throw HttpError("Invalid URL");
  // The default is filled in so that an https address with port 443 written out and one without it
  // compare as the same origin.
  result.port = url_part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  result.text = url_part(parsed.get(), CURLUPART_URL);
  return result;
}

std::string normalise_method(std::string_view method) {
  if (!is_token(method)) throw HttpError("Invalid HTTP method");
  static constexpr std::array<std::string_view, 6> kStandard = {"delete", "get", "head", "options", "post", "put"};
  const std::string lower = util::ascii_lower(method);
  // "Post" becomes "POST", while "patch" is not on the list and stays as written, since method
  // names are case-sensitive.
  if (std::find(kStandard.begin(), kStandard.end(), lower) == kStandard.end()) return std::string(method);
  std::string upper = lower;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

void check_headers(const HeaderList& headers) {
  for (const auto& [name, value] : headers) {
    if (!is_token(name)) throw HttpError("Invalid header name: \"" + name + "\"");
    // The explicit length 3 is needed: without it the view would end at the NUL and not search for
    // it.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      throw HttpError("Invalid value for header " + name);
  }
}

void check_body_allowed(std::string_view method, const shell::BlobPtr& body) {
  if (body && body->size() > 0 && (method == "GET" || method == "HEAD"))
    throw HttpError("A " + std::string(method) + " request cannot have a body");
}

bool header_name_is(std::string_view name, std::string_view wanted) {
  return util::ascii_iequals(name, wanted);
}

bool has_header(const HeaderList& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const Header& h) { return header_name_is(h.first, name); });
}

}  // namespace pelio::net
