#include "net/curl_transfer.hpp"

#include "net/request_rules.hpp"
#include "net/response_head.hpp"

namespace pelio::net {

// Where libcurl's callbacks put what arrives.
struct CurlTransfer::Sink {
  ResponseHeadParser head;
  std::string body;
  size_t max_body_bytes = 0;
  bool body_too_large = false;
  CancelToken* token = nullptr;
};

namespace {

constexpr int kPollIntervalMs = 1000;

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& sink = *static_cast<CurlTransfer::Sink*>(user);
  sink.head.feed(std::string_view(data, size * count));
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& sink = *static_cast<CurlTransfer::Sink*>(user);
  const size_t length = size * count;
  if (sink.body.size() + length > sink.max_body_bytes) {
    sink.body_too_large = true;
    return CURL_WRITEFUNC_ERROR;
  }
  sink.body.append(data, length);
  return length;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& sink = *static_cast<CurlTransfer::Sink*>(user);
  return sink.token->cancelled() ? 1 : 0;
}

// The request's own header lines, plus blanks that stop libcurl from adding
// headers the caller did not ask for.
void build_header_lines(const Request& request, bool sends_body, CurlHeaderList& lines) {
  for (const auto& [name, value] : request.headers) {
    // "Name:" would tell libcurl to drop the header; "Name;" sends it empty.
    lines.append(value.empty() ? name + ";" : name + ": " + value);
  }
  if (!has_header(request.headers, "Expect")) lines.append("Expect:");
  if (sends_body && !has_header(request.headers, "Content-Type")) lines.append("Content-Type:");
}

bool sends_body(const Request& request) {
  return (request.body && request.body->size() > 0) || request.method == "POST" || request.method == "PUT";
}

// Clears every option of a handle (its connections stay open for reuse).
struct HandleReset {
  CURL* easy;
  ~HandleReset() { curl_easy_reset(easy); }
};

std::string describe_failure(CURLcode code, const char* error_buffer) {
  if (error_buffer[0] != '\0') return error_buffer;
  return curl_easy_strerror(code);
}

}  // namespace

CurlTransfer::CurlTransfer(const HttpClientOptions& options)
    : options_(options), easy_(make_curl_easy()), multi_(make_curl_multi()) {}

HopResult CurlTransfer::perform(const Request& request, CancelToken& token) {
  // Declared first so it runs last: the handle must not keep pointers to
  // this call's sink, header lines and error text once they are gone.
  const HandleReset forget_locals{easy_.get()};
  Sink sink;
  sink.max_body_bytes = options_.max_body_bytes;
  sink.token = &token;
  char error_buffer[CURL_ERROR_SIZE] = {};
  CurlHeaderList header_lines;
  build_header_lines(request, sends_body(request), header_lines);
  configure(request, header_lines, sink, error_buffer);

  const CURLcode code = run(token);
  if (code == CURLE_ABORTED_BY_CALLBACK || token.cancelled()) throw RequestCancelled();
  if (sink.body_too_large) throw HttpError("Response body too large");
  if (code != CURLE_OK) throw HttpError(describe_failure(code, error_buffer));

  HopResult result;
  curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &result.status);
  const char* effective_url = nullptr;
  curl_easy_getinfo(easy_.get(), CURLINFO_EFFECTIVE_URL, &effective_url);
  result.url = effective_url ? effective_url : request.url;
  const char* redirect_url = nullptr;
  if (curl_easy_getinfo(easy_.get(), CURLINFO_REDIRECT_URL, &redirect_url) == CURLE_OK && redirect_url)
    result.redirect_url = redirect_url;
  result.status_text = sink.head.status_text();
  result.headers = sink.head.take_headers();
  result.body = std::move(sink.body);
  return result;
}

void CurlTransfer::configure(const Request& request, const CurlHeaderList& header_lines, Sink& sink,
                             char* error_buffer) {
  CURL* easy = easy_.get();
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout.count()));
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.stall_timeout.count()));
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // every coding libcurl can decode
  curl_easy_setopt(easy, CURLOPT_USERAGENT, options_.user_agent.c_str());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, header_lines.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &sink);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &sink);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  configure_method(request);
}

void CurlTransfer::configure_method(const Request& request) {
  CURL* easy = easy_.get();
  if (request.method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    return;
  }
  if (request.method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    return;
  }
  // POST stays a plain POST so libcurl knows what it is sending; every other
  // method name goes out as given.
  if (request.method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (!sends_body(request)) return;
  const std::string_view body = request.body ? request.body->view() : std::string_view();
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.empty() ? "" : body.data());
}

CURLcode CurlTransfer::run(CancelToken& token) {
  CURLM* multi = multi_.get();
  const MultiAttachment attachment(multi, easy_.get());
  const WakerGuard waker(token, [multi] { curl_multi_wakeup(multi); });
  int running = 1;
  while (running > 0) {
    if (token.cancelled()) return CURLE_ABORTED_BY_CALLBACK;
    if (curl_multi_perform(multi, &running) != CURLM_OK) throw HttpError("HTTP transfer failed");
    if (running > 0) curl_multi_poll(multi, nullptr, 0, kPollIntervalMs, nullptr);
  }
  int pending = 0;
  while (const CURLMsg* message = curl_multi_info_read(multi, &pending)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy_.get()) return message->data.result;
  }
  return CURLE_OK;
}

}  // namespace pelio::net
