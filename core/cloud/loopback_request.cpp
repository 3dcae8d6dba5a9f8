/*
 * Reads a sign-in redirect out of raw HTTP request text and builds the page that answers it.
 * Parsing narrows step by step from the request line to its target, the query and then single
 * parameters, which are decoded into an `OAuthResult`. The reply functions turn such a result back
 * into HTML and wrap it in a complete response. Nothing here keeps state or touches a socket.
 */
#include "cloud/loopback_request.hpp"

#include <algorithm>

#include "util/percent.hpp"
#include "util/utf.hpp"

namespace pelio::cloud {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The second white-space-separated word of the request line, or "/".
std::string_view request_target(std::string_view request) {
  // Without a line feed this is npos and `substr` takes the whole text, so a request line cut
  // short is still parsed.
  const size_t line_end = request.find('\n');
  std::string_view line = request.substr(0, line_end);
  int word = 0;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_space(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    // For "GET /?code=a HTTP/1.1" the first word is "GET" and the second, "/?code=a", is returned.
    // The length check keeps trailing white space from counting as a word.
    if (i > start && ++word == 2) return line.substr(start, i - start);
  }
  return "/";
}

// Names are compared as sent, without decoding, and unknown ones are ignored. A name without "="
// sets its member to empty, so "code=a&code" ends with no code.
void take_parameter(std::string_view part, OAuthResult& result) {
  const size_t equals = part.find('=');
  const std::string_view name = part.substr(0, equals);
  std::string* member = name == "code" ? &result.code : name == "error" ? &result.error : name == "state" ? &result.state : nullptr;
  if (!member) return;
  *member = equals == std::string_view::npos ? std::string() : percent_decode(part.substr(equals + 1));
}

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  // "+" is a space; an encoded "%2B" is still a plus, since decoding comes after.
  std::string spaced(text);
  std::replace(spaced.begin(), spaced.end(), '+', ' ');
  // Cleaned after decoding, because escapes such as "%FF" can produce bytes that are not valid
  // UTF-8.
  return util::sanitize_utf8(util::percent_decode(spaced));
}

OAuthResult parse_redirect_request(std::string_view request) {
  OAuthResult result;
  const std::string_view target = request_target(request);
  const size_t question = target.find('?');
  if (question == std::string_view::npos) return result;
  std::string_view query = target.substr(question + 1);
  // "code=a&state=b" gives "code=a", then seven characters are removed and "state=b", having no
  // "&", is the last part. An empty part matches no name and does no harm.
  while (true) {
    const size_t amp = query.find('&');
    take_parameter(query.substr(0, amp), result);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return result;
}

std::string reply_page(const OAuthResult& result) {
  // A result with neither code nor error counts as a failure too.
  const bool success = result.error.empty() && !result.code.empty();
  const std::string heading = success ? "Pelio is now linked \u2713" : "Linking failed \u2715";
  const std::string paragraph = success ? "You can close this tab and return to Pelio."
                                        : html_escape(result.error) + ". You can close this tab and try again.";
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Pelio</title></head>"
         "<body style=\"font-family:-apple-system,Segoe UI,sans-serif;text-align:center;padding-top:90px;color:#2b2b2b\">"
         "<h2>" + heading + "</h2><p style=\"color:#666\">" + paragraph + "</p></body></html>";
}

std::string reply_message(const OAuthResult& result) {
  const std::string page = reply_page(result);
  // Content-Length counts bytes, as `size()` does; the check mark in the heading is one character
  // but three bytes in UTF-8.
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(page.size()) +
         "\r\nConnection: close\r\n\r\n" + page;
}

}  // namespace pelio::cloud
