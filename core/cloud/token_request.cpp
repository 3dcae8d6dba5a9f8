/*
 * Encodes and posts OAuth forms, and converts token records between provider answers, memory and
 * the JSON text kept in the keyring. A request's answer passes from oauth_token_request to
 * token_record_from_answer, which merges it with the previous record if there is one. Failures on
 * this path, from transport errors to unusable JSON, surface as CloudError.
 */
#include "cloud/token_request.hpp"

#include <nlohmann/json.hpp>

#include "cloud/cloud_error.hpp"
#include "util/utf.hpp"

namespace pelio::cloud {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// A missing member and one that is not a string both give empty text.
std::string text_member(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string url_encode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // char may be signed; without the cast a byte above 0x7F could turn negative and index outside
    // kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (is_unreserved(byte)) {
      out += c;
    } else {
      // The upper and lower four bits each pick a hex digit: a space (0x20) becomes "%20", and the
      // UTF-8 bytes C3 A9 become "%C3%A9".
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

std::string form_encode(const Form& form) {
  std::string out;
  for (const auto& [name, value] : form) {
    if (!out.empty()) out += '&';
    out += url_encode(name) + "=" + url_encode(value);
  }
  return out;
}

net::HttpClientOptions cloud_http_options(bool allow_loopback_http) {
  net::HttpClientOptions options;
  // A redirect comes back as a plain 3xx answer, which oauth_token_request treats as an error, so
  // codes and tokens in the form are not posted on to another address.
  options.follow_redirects = false;
  options.https_only = true;
  options.allow_loopback_http = allow_loopback_http;
  options.connect_timeout = std::chrono::seconds(20);
  options.stall_timeout = std::chrono::seconds(60);
  return options;
}

std::string oauth_token_request(net::HttpClient& client, const std::string& url, const Form& form) {
  net::Request request;
  request.method = "POST";
  request.url = url;
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = shell::make_memory_blob(form_encode(form));
  net::Response response;
  try {
    response = client.send(std::move(request));
  } catch (const net::HttpError& error) {
    throw CloudError(error.what());
  }
  // The body ends up in an error message or a JSON parser, so its UTF-8 is put in order first.
  std::string text = util::sanitize_utf8(response.text());
  if (response.status < 200 || response.status > 299) throw CloudError(std::to_string(response.status) + " " + text);
  return text;
}

std::string token_record_json(const TokenRecord& record) {
  return nlohmann::json{{"access_token", record.access_token},
                        {"refresh_token", record.refresh_token},
                        {"expires_at", record.expires_at}}
      .dump();
}

TokenRecord token_record_from_json(const std::string& text) {
  // The false turns parse exceptions off: malformed text gives a discarded value, which fails the
  // is_object test below.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) throw CloudError("The stored sign-in is damaged; link the drive again");
  TokenRecord record;
  record.access_token = text_member(json, "access_token");
  record.refresh_token = text_member(json, "refresh_token");
  // Without a numeric expires_at the record keeps 0, a time long past, so valid_token refreshes it
  // at once.
  if (const auto it = json.find("expires_at"); it != json.end() && it->is_number()) record.expires_at = it->get<int64_t>();
  return record;
}

TokenRecord token_record_from_answer(const std::string& answer, int64_t now_ms, const TokenRecord* previous) {
  const auto json = nlohmann::json::parse(answer, nullptr, false);
  if (!json.is_object()) throw CloudError("The provider's token answer is not JSON");
  // Starting from the previous record is what carries its refresh token over when the answer
  // brings none.
  TokenRecord record = previous ? *previous : TokenRecord{};
  // Overwritten even when the member is missing, so the old access token can't pass for a new one.
  record.access_token = text_member(json, "access_token");
  if (record.access_token.empty()) throw CloudError("The provider's token answer carries no access token");
  if (std::string refresh = text_member(json, "refresh_token"); !refresh.empty()) record.refresh_token = std::move(refresh);
  if (record.refresh_token.empty()) throw CloudError("The provider's token answer carries no refresh token");
  int64_t lifetime = 3600;
  if (const auto it = json.find("expires_in"); it != json.end()) {
    if (it->is_number()) lifetime = it->get<int64_t>();
    else if (it->is_string()) lifetime = std::strtoll(it->get<std::string>().c_str(), nullptr, 10);
    if (lifetime <= 0) lifetime = 3600;
  }
  // Seconds become milliseconds: with now_ms 1,000,000 and a lifetime of 3599, expires_at is
  // 4,599,000.
  record.expires_at = now_ms + lifetime * 1000;
  return record;
}

}  // namespace pelio::cloud
