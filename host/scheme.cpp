/*
 * Answers the page's requests on the custom scheme. handle splits the address and tries blob
 * upload, blob download, resource routes and then the front end, in that order. Resource handlers
 * run on the worker pool and their replies return to the main loop; the other answers are made
 * directly on the calling thread. Either way the answer passes through finish, which builds the
 * WebKit response.
 */
#include "scheme.hpp"

#include <libsoup/soup.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "gobject_ptr.hpp"
#include "main_loop.hpp"

namespace pelio::host {
namespace {

constexpr const char* kResourceRoot = "/app/pelio/frontend";

// Only our bundle runs script; documents' styles, fonts and images may come
// from blob: and data: URLs; nothing is fetched from outside.
constexpr const char* kPagePolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline' blob: data:; "
    "font-src 'self' blob: data:; img-src 'self' blob: data:; media-src 'self' blob: data:; "
    "connect-src 'self'; frame-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'";

// What a source of content hands to finish. A null body is allowed and is sent as an empty one.
struct Reply {
  int status = 200;
  std::string mime_type = "application/octet-stream";
  shell::BlobPtr body;
  std::vector<std::pair<std::string, std::string>> headers;
};

std::string mime_for(const std::string& path) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
      {".json", "application/json"}, {".svg", "image/svg+xml"}, {".png", "image/png"},
      {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".gif", "image/gif"}, {".webp", "image/webp"},
      {".woff", "font/woff"}, {".woff2", "font/woff2"}, {".ttf", "font/ttf"}, {".otf", "font/otf"},
      {".wasm", "application/wasm"}, {".ico", "image/x-icon"}, {".txt", "text/plain; charset=utf-8"}};
  // The last dot decides, so "/index.min.js" is looked up as ".js". The lookup is case-sensitive:
  // ".PNG" gets the generic type.
  const auto dot = path.rfind('.');
  if (dot == std::string::npos) return "application/octet-stream";
  const auto it = types.find(path.substr(dot));
  return it == types.end() ? "application/octet-stream" : it->second;
}

bool has_extension(const std::string& path) {
  const auto slash = path.rfind('/');
  // Searching from the last slash keeps dots in folder names out: "/v1.2/reader" has no extension,
  // "/v1/app.js" has one.
  return path.find('.', slash == std::string::npos ? 0 : slash) != std::string::npos;
}

// For front-end development, PELIO_FRONTEND_DIR serves a built front end
// from a folder instead of the one compiled in, so the page can be rebuilt
// without relinking the host.
std::optional<shell::BlobPtr> frontend_file_from_folder(const char* folder, const std::string& path) {
  // Refuses ".." anywhere, even inside a name such as "a..b.js". The path begins with a slash, so
  // plain joining to the folder below is enough.
  if (path.find("..") != std::string::npos) return std::nullopt;
  try {
    return shell::read_file_blob(std::string(folder) + path);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<shell::BlobPtr> frontend_file(const std::string& path) {
  // Read on each call. While it is set and not empty, the compiled-in resources are not consulted,
  // even for a file the folder lacks.
  if (const char* folder = std::getenv("PELIO_FRONTEND_DIR"); folder && *folder) {
    return frontend_file_from_folder(folder, path);
  }
  const std::string resource = std::string(kResourceRoot) + path;
  GBytesPtr bytes(g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  if (!bytes) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  // Copies the data with its explicit size, so zero bytes in images or fonts survive and the blob
  // does not depend on the GBytes.
  return shell::make_memory_blob(std::string(data, size));
}

Reply serve_frontend(std::string path) {
  if (path == "/") path = "/index.html";
  auto file = frontend_file(path);
  // An address without an extension is taken for a page route: "/library" gets index.html, while a
  // missing "/app.js" gets 404. Changing path itself makes the MIME type and the policy below
  // follow the file really sent.
  if (!file && !has_extension(path)) {
    path = "/index.html";
    file = frontend_file(path);
  }
  if (!file) return {404, "text/plain", shell::make_memory_blob("Not found"), {}};
  Reply reply{200, mime_for(path), *file, {}};
  if (path == "/index.html") reply.headers.emplace_back("Content-Security-Policy", kPagePolicy);
  return reply;
}

std::string read_request_body(WebKitURISchemeRequest* request) {
  // The stream comes with a reference we own. It is null for a request without a body, which gives
  // an empty string.
  GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
  std::string body;
  if (!stream) return body;
  char chunk[1 << 16];
  for (;;) {
    const gssize n = g_input_stream_read(stream.get(), chunk, sizeof chunk, nullptr, nullptr);
    if (n <= 0) break;
    body.append(chunk, static_cast<size_t>(n));
  }
  return body;
}

void finish(WebKitURISchemeRequest* request, const Reply& reply) {
  // A heap copy of the blob pointer keeps the content alive while WebKit reads the stream, which
  // can go on after this function returns. The free function of the GBytes deletes it, so the
  // content itself is not copied.
  auto holder = std::make_unique<shell::BlobPtr>(reply.body ? reply.body : shell::make_memory_blob(std::string()));
  // Must be taken before holder.release() below, which leaves holder empty.
  const auto view = (*holder)->view();
  GBytesPtr bytes(g_bytes_new_with_free_func(view.data(), view.size(),
                                             [](gpointer data) { std::unique_ptr<shell::BlobPtr>(static_cast<shell::BlobPtr*>(data)); },
                                             holder.release()));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(view.size())));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(reply.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), reply.mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Once a response has headers, WebKit takes its type from them alone: without this a book's
  // style sheets arrive untyped and, under "nosniff", are never applied.
  soup_message_headers_append(headers, "Content-Type", reply.mime_type.c_str());
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", SchemeHandler::kOrigin);
  // Appending does not replace: a header that repeats one of the two above would be sent twice.
  for (const auto& [name, value] : reply.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

Reply text_reply(int status, const std::string& text, const char* mime = "text/plain; charset=utf-8") {
  return {status, mime, shell::make_memory_blob(text), {}};
}

}  // namespace

SchemeHandler::SchemeHandler(WebKitWebContext* context, shell::CoreContext& core, shell::WorkerPool& workers)
    : core_(core), workers_(workers) {
  // WebKit keeps the raw `this` and no destroy callback is given, so this object must outlive any
  // request on the context.
  webkit_web_context_register_uri_scheme(context, kScheme, on_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure makes WebKit treat the scheme like https, for instance in mixed-content checks;
  // CORS-enabled lets cross-origin requests to it be made under the CORS rules.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

void SchemeHandler::on_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<SchemeHandler*>(self)->handle(request);
}

void SchemeHandler::handle(WebKitURISchemeRequest* request) {
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const std::string prefix = std::string(kOrigin) + "/";
  if (!uri.starts_with(prefix)) {
    finish(request, text_reply(404, "Not found"));
    return;
  }
  std::string rest = uri.substr(prefix.size());
  // The fragment goes first, then the query: "blob/a1?x=1#top" gives path "blob/a1" and query
  // "x=1". When a mark is absent, find returns npos and substr keeps the whole text.
  rest = rest.substr(0, rest.find('#'));
  const auto question = rest.find('?');
  const std::string path = rest.substr(0, question);
  const std::string query = question == std::string::npos ? "" : rest.substr(question + 1);
  const char* method_text = webkit_uri_scheme_request_get_http_method(request);
  const std::string method = method_text ? method_text : "GET";

  // Must stand before the general "blob/" test, which would look up "new" as an id. That is what
  // happens to a request for this path with another method.
  if (path == "blob/new" && method == "POST") {
    const std::string id = core_.blobs.add(shell::make_memory_blob(read_request_body(request)));
    const auto blob = core_.blobs.get(id);
    finish(request, text_reply(200, shell::Json{{"blobId", id}, {"size", blob->size()}}.dump(), "application/json"));
    return;
  }
  if (path.starts_with("blob/")) {
    // Skips the five characters of "blob/"; the rest is the id.
    const auto blob = core_.blobs.find(path.substr(5));
    finish(request, blob ? Reply{200, "application/octet-stream", blob, {}} : text_reply(404, "Unknown blob"));
    return;
  }
  if (auto route = core_.resources.match(path)) {
    // The job may finish after this function returns, so the request needs a reference of its own.
    // It is moved into a shared_ptr because run_on_main takes a std::function, whose target must
    // be copyable, and GObjectPtr is not. Handler, rest and query are captured by value for the
    // same reason of lifetime.
    auto request_ref = ref_object(request);
    workers_.post([request_ref = std::shared_ptr<WebKitURISchemeRequest>(request_ref.release(), GObjectUnref{}),
                   handler = route->first, rest = route->second, query]() mutable {
      Reply reply;
      try {
        auto resource = handler(rest, query);
        reply = {200, resource.mime_type, resource.body, resource.headers};
      } catch (const shell::ResourceError& error) {
        reply = text_reply(error.status, error.message);
      } catch (const std::exception& error) {
        reply = text_reply(500, error.what());
      }
      // WebKit's request is answered on the main loop, not on the worker. Moving request_ref hands
      // this job's reference over, to be released there once the task is done.
      run_on_main([request_ref = std::move(request_ref), reply = std::move(reply)] { finish(request_ref.get(), reply); });
    });
    return;
  }
  // Reached last, so a blob or resource route wins over a front-end file of the same path. The
  // slash stripped with the prefix is put back; an empty path becomes "/" and gets index.html.
  finish(request, serve_frontend("/" + path));
}

}  // namespace pelio::host
