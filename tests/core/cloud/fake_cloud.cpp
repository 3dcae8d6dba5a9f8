/*
 * Answers HTTP requests on the loopback address in the way Google Drive, Microsoft Graph and their
 * sign-in services do, so the cloud code can be tested without a network. Each request enters
 * through handle(), which tries planned failures first, then the addresses that need no access
 * token, then checks the token and passes on to drive() or graph(). Both services work on the same
 * map of files. handle() holds the mutex for the whole request and the helpers below it rely on
 * that, while the methods called by tests lock it themselves. Ids, tokens and times come from
 * counters, which makes runs repeatable.
 */
#include "fake_cloud.hpp"

#include <nlohmann/json.hpp>
#include <utility>

#include "cloud/loopback_request.hpp"
#include "cloud/pkce.hpp"

namespace pelio::cloud::testing {
namespace {

using Json = nlohmann::json;
using Query = std::map<std::string, std::string>;

// Splits at "&" and decodes names and values separately, after the split, so an encoded "&" or "="
// inside a value survives. For "a=1&b" it gives a as "1" and b as an empty string. A repeated name
// keeps its last value.
Query parse_query(std::string_view text) {
  Query query;
  while (!text.empty()) {
    const size_t amp = text.find('&');
    const std::string_view part = text.substr(0, amp);
    const size_t equals = part.find('=');
    query[percent_decode(part.substr(0, equals))] =
        equals == std::string_view::npos ? "" : percent_decode(part.substr(equals + 1));
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp + 1);
  }
  return query;
}

// The reason is "OK" for every status below 300, so a 201 carries it too.
Reply json_reply(int status, const Json& body) {
  Reply reply;
  reply.status = status;
  reply.reason = status < 300 ? "OK" : "Error";
  reply.headers = {{"Content-Type", "application/json; charset=UTF-8"}};
  reply.body = body.dump();
  return reply;
}

// Wraps the message as an object under "error", the form of the file services. The token endpoint
// instead puts a plain string there, as OAuth does.
Reply error_reply(int status, const std::string& message) { return json_reply(status, {{"error", {{"message", message}}}}); }

// The value of  name='…'  in a Drive query.
std::string quoted_after(const std::string& text, const std::string& prefix) {
  // With "name='library.pelio'" and the prefix "name", start is 0 and the value begins at 0 + 4 +
  // 2 = 6, past the equals sign and quote. The closing quote is at 19, so 13 characters are
  // returned. A prefix that does not occur gives an empty string, which drive() takes as no
  // condition.
  const size_t start = text.find(prefix + "='");
  if (start == std::string::npos) return {};
  const size_t value = start + prefix.size() + 2;
  return text.substr(value, text.find('\'', value) - value);
}

// An absent header reads as empty, so callers can compare without a separate test: no
// Authorization fails the token check, and no If-Match means an unconditional write.
std::string header(const ReceivedRequest& request, std::string_view name) {
  const auto values = request.values(name);
  return values.empty() ? std::string() : values.front();
}

Json drive_json(const FakeCloud::File& file) {
  return {{"id", file.id}, {"name", file.name}, {"modifiedTime", file.modified}, {"parents", file.parents}};
}

// File f1 at version 2 gives "{f1},2", with the double quotes as part of the value. touch() raises
// the version, so each write of content makes earlier tags stale.
std::string etag(const FakeCloud::File& file) { return "\"{" + file.id + "}," + std::to_string(file.version) + "\""; }

Json graph_json(const FakeCloud::File& file) {
  return {{"id", file.id}, {"name", file.name}, {"lastModifiedDateTime", file.modified}, {"eTag", etag(file)}};
}

// graph() serves the metadata at this path and the content at the same path with ":/content"
// added.
constexpr std::string_view kGraphFilePath = "/v1.0/me/drive/root:/Pelio/library.pelio";

}  // namespace

// The handler keeps a pointer to this object, so the object must stay where it is while the server
// runs.
FakeCloud::FakeCloud() : server_([this](const ReceivedRequest& request) { return handle(request); }) {}

// Takes no lock, because drive() and graph() call it while handle() already holds the mutex.
std::string FakeCloud::origin() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }

// Points all three origins of both services at this one server; handle() tells them apart by path.
std::vector<Provider> FakeCloud::providers() const {
  Json settings = Json::object();
  for (const char* key : {"gdrive", "onedrive"})
    for (const char* field : {"auth_origin", "token_origin", "api_origin"})
      settings[std::string("pelio_cloud_") + key + "_" + field] = origin();
  return providers_from_settings(settings);
}

// The prefix is matched against the method and path, such as "GET /drive/v3/files", without the
// query. Each entry is used once; when several match, the one added first wins.
void FakeCloud::fail_next(std::string prefix, Reply reply) {
  std::lock_guard lock(mutex_);
  failures_.emplace_back(std::move(prefix), std::move(reply));
}

// Lasts for one sign-in: authorize() clears the flag as it reads it.
void FakeCloud::decline_next_sign_in() {
  std::lock_guard lock(mutex_);
  decline_ = true;
}

// Replies queue up and are given out in order, before token() looks at the request at all.
void FakeCloud::answer_next_token(Reply reply) {
  std::lock_guard lock(mutex_);
  token_answers_.push_back(std::move(reply));
}

std::string FakeCloud::access_token() const {
  std::lock_guard lock(mutex_);
  return access_token_;
}

// The new value was handed to no client, so the next file request gets a 401 while the refresh
// token keeps working. The shared counter moves on: after access-1 this sets expired-2, and the
// next refresh gives access-3.
void FakeCloud::expire_access_token() {
  std::lock_guard lock(mutex_);
  access_token_ = "expired-" + std::to_string(++grants_);
}

std::string FakeCloud::new_id() { return "f" + std::to_string(++ids_); }

// The clock advances one second per change, so later changes get later times until it wraps after
// 86400 of them. At 75 the text reads 00:01:15. The caller must hold the mutex.
void FakeCloud::touch(File& file) {
  const int t = ++clock_;
  char text[40];
  std::snprintf(text, sizeof text, "2026-01-01T%02d:%02d:%02d.000Z", t / 3600 % 24, t / 60 % 60, t % 60);
  file.modified = text;
  ++file.version;
}

// An empty id gets the next free number, while an id already in the map has its file replaced.
// touch() overwrites the given time and raises the version, so a file passed with version 0 is
// stored with 1.
std::string FakeCloud::add_file(File file) {
  std::lock_guard lock(mutex_);
  if (file.id.empty()) file.id = new_id();
  touch(file);
  files_[file.id] = file;
  return file.id;
}

// Returns a copy, so a test can look at it after the lock is gone without racing the server.
std::optional<FakeCloud::File> FakeCloud::file(const std::string& id) const {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(id);
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

std::vector<FakeCloud::File> FakeCloud::files_named(const std::string& name) const {
  std::lock_guard lock(mutex_);
  std::vector<File> found;
  for (const auto& [id, file] : files_)
    if (file.name == name) found.push_back(file);
  return found;
}

// Changes a file as another client would: time and version move on, so a tag read earlier no
// longer matches. An unknown id throws std::out_of_range.
void FakeCloud::write_content(const std::string& id, std::string content) {
  std::lock_guard lock(mutex_);
  File& file = files_.at(id);
  file.content = std::move(content);
  touch(file);
}

// Queries are cut off, so tests can compare calls without upload ids or search terms. A target
// without "?" is kept whole, since substr accepts npos as a length.
std::vector<std::string> FakeCloud::calls() const {
  std::vector<std::string> calls;
  for (const auto& request : server_.requests()) calls.push_back(request.method + " " + request.target.substr(0, request.target.find('?')));
  return calls;
}

Reply FakeCloud::handle(const ReceivedRequest& request) {
  std::lock_guard lock(mutex_);
  const std::string path = request.target.substr(0, request.target.find('?'));
  const std::string call = request.method + " " + path;
  // Planned failures come before all routing, so they can hit sign-in, token and file calls alike.
  // rfind with position 0 tests for a prefix.
  for (auto it = failures_.begin(); it != failures_.end(); ++it) {
    if (call.rfind(it->first, 0) != 0) continue;
    // The reply is moved out before its entry is erased, and the loop is left at once because
    // erasing invalidates the iterator.
    Reply reply = std::move(it->second);
    failures_.erase(it);
    return reply;
  }
  if (path == "/_test/files") {  // what a journey checks from outside
    Json list = Json::array();
    for (const auto& [id, file] : files_)
      list.push_back({{"id", id}, {"name", file.name}, {"parents", file.parents}, {"content", file.content}});
    return json_reply(200, list);
  }
  if (path == "/o/oauth2/v2/auth" || path == "/common/oauth2/v2.0/authorize") return authorize(request);
  if (path == "/token" || path == "/common/oauth2/v2.0/token") return token(request);
  // Must stay above the token check: the client is redirected here and need not send its token.
  // The 10 is the length of "/download/".
  if (path.rfind("/download/", 0) == 0) {  // Graph's pre-authenticated content address
    const auto it = files_.find(path.substr(10));
    if (it == files_.end()) return error_reply(404, "itemNotFound");
    Reply reply;
    reply.body = it->second.content;
    return reply;
  }
  // Everything below needs the access token granted last; an older one is refused like a wrong
  // one.
  if (header(request, "Authorization") != "Bearer " + access_token_) return error_reply(401, "Invalid Credentials");
  if (path.rfind("/drive/v3/", 0) == 0 || path.rfind("/upload/drive/v3/", 0) == 0) return drive(request, path);
  if (path.rfind("/v1.0/", 0) == 0) return graph(request, path);
  return error_reply(404, "no such endpoint");
}

// Redirects at once, with no page for a person to confirm. The code challenge is stored under the
// new code, where token() looks it up to check the verifier.
Reply FakeCloud::authorize(const ReceivedRequest& request) {
  const Query query = parse_query(request.target.substr(request.target.find('?') + 1));
  const std::string code = "code-" + std::to_string(challenges_.size() + 1);
  challenges_[code] = query.count("code_challenge") ? query.at("code_challenge") : "";
  Reply reply;
  reply.status = 302;
  reply.reason = "Found";
  const std::string redirect = query.count("redirect_uri") ? query.at("redirect_uri") : "";
  const std::string state = query.count("state") ? query.at("state") : "";
  // Both outcomes return the caller's state, so a refusal can be matched to its sign-in just like
  // a success.
  reply.headers = {{"Location", redirect + (std::exchange(decline_, false) ? "/?error=access_denied&state=" + state
                                                                         : "/?code=" + code + "&state=" + state + "&scope=x")}};
  return reply;
}

Reply FakeCloud::token(const ReceivedRequest& request) {
  if (!token_answers_.empty()) {
    Reply reply = std::move(token_answers_.front());
    token_answers_.pop_front();
    return reply;
  }
  const Query form = parse_query(request.body);
  const auto field = [&](const char* name) { return form.count(name) ? form.at(name) : std::string(); };
  if (field("grant_type") == "authorization_code") {
    const auto it = challenges_.find(field("code"));
    // The challenge computed from the verifier must equal the one stored at sign-in. A wrong
    // verifier leaves the code in place; a correct one uses it up, so a second exchange fails with
    // invalid_grant.
    if (it == challenges_.end() || pkce_challenge(field("code_verifier")) != it->second)
      return json_reply(400, {{"error", "invalid_grant"}, {"error_description", "Bad code or verifier"}});
    challenges_.erase(it);
    // One access token is valid at a time, so a second client signing in makes the first client's
    // token stale, and that client has to refresh.
    access_token_ = "access-" + std::to_string(++grants_);
    return json_reply(200, {{"access_token", access_token_}, {"refresh_token", "refresh-1"}, {"expires_in", 3599},
                            {"token_type", "Bearer"}});
  }
  // The answer holds no new refresh token, so the client has to keep using the one from sign-in.
  if (field("grant_type") == "refresh_token" && field("refresh_token") == "refresh-1") {
    access_token_ = "access-" + std::to_string(++grants_);
    return json_reply(200, {{"access_token", access_token_}, {"expires_in", 3599}, {"token_type", "Bearer"}});
  }
  return json_reply(400, {{"error", "invalid_grant"}});
}

Reply FakeCloud::drive(const ReceivedRequest& request, const std::string& path) {
  const Query query = parse_query(request.target.find('?') == std::string::npos ? "" : request.target.substr(request.target.find('?') + 1));
  const auto param = [&](const char* name) { return query.count(name) ? query.at(name) : std::string(); };
  const std::string& method = request.method;
  // Must come first: the session address shares its path and uploadType with the request that
  // opened it, and differs by upload_id.
  if (query.count("upload_id")) return resumable(request);

  if (path == "/drive/v3/files" && method == "GET") {
    // Only the name and type conditions of the search are applied; without a type, files of every
    // type match.
    const std::string name = quoted_after(param("q"), "name");
    const std::string mime = quoted_after(param("q"), "mimeType");
    Json list = Json::array();
    for (const auto& [id, file] : files_)
      if (file.name == name && (mime.empty() || file.mime_type == mime)) list.push_back(drive_json(file));
    return json_reply(200, {{"files", list}});
  }
  // Creates an entry from metadata alone, which is how a folder is made.
  if (path == "/drive/v3/files" && method == "POST") {
    const Json body = Json::parse(request.body);
    File folder{new_id(), body.value("name", ""), body.value("mimeType", ""), {}, {}, {}, 0};
    touch(folder);
    files_[folder.id] = folder;
    return json_reply(200, {{"id", folder.id}});
  }
  const bool upload = path.rfind("/upload/drive/v3/files", 0) == 0;
  const std::string prefix = upload ? "/upload/drive/v3/files" : "/drive/v3/files";
  // For "/drive/v3/files/f3" the prefix has 15 characters and the path 18, so the id is taken from
  // position 16 as "f3". The bare path, with or without a final slash, gives an empty id.
  const std::string id = path.size() > prefix.size() + 1 ? path.substr(prefix.size() + 1) : "";

  if (upload && id.empty() && method == "POST" && param("uploadType") == "multipart") {
    const std::string type = header(request, "Content-Type");
    // Takes everything after "boundary=", so the boundary has to be the last parameter and
    // unquoted.
    const std::string boundary = "--" + type.substr(type.find("boundary=") + 9);
    const size_t first = request.body.find(boundary);
    // A blank line ends the headers of each part, and the 4 skips its two line breaks. The body
    // holds two parts: JSON metadata, then the file content.
    const size_t meta_start = request.body.find("\r\n\r\n", first) + 4;
    const size_t meta_end = request.body.find("\r\n" + boundary, meta_start);
    const size_t content_start = request.body.find("\r\n\r\n", meta_end + 2) + 4;
    // The closing boundary ends in two extra dashes. The line break before it belongs to the
    // boundary, so it is not stored as content.
    const size_t content_end = request.body.find("\r\n" + boundary + "--", content_start);
    if (first != 0 || meta_end == std::string::npos || content_end == std::string::npos)
      return error_reply(400, "Malformed multipart body");
    const Json meta = Json::parse(request.body.substr(meta_start, meta_end - meta_start));
    File file{new_id(), meta.value("name", ""), meta.value("mimeType", ""),
              meta.value("parents", std::vector<std::string>{}), request.body.substr(content_start, content_end - content_start), {}, 0};
    touch(file);
    files_[file.id] = file;
    return json_reply(200, {{"id", file.id}, {"modifiedTime", file.modified}});
  }
  // Opens an upload session: POST for a new file, PATCH for an existing one. The files stay as
  // they are until the last chunk arrives; the Location header tells the client where to send the
  // chunks.
  if (upload && param("uploadType") == "resumable" && (method == "POST" || method == "PATCH")) {
    if (!id.empty() && !files_.count(id)) return error_reply(404, "File not found");
    Upload session;
    session.file_id = id;
    if (!request.body.empty()) {
      const Json meta = Json::parse(request.body);
      session.metadata = File{{}, meta.value("name", ""), meta.value("mimeType", ""), meta.value("parents", std::vector<std::string>{}), {}, {}, 0};
    }
    const std::string upload_id = "u" + std::to_string(uploads_.size() + 1);
    uploads_[upload_id] = session;
    Reply reply;
    reply.headers = {{"Location", origin() + "/upload/drive/v3/files?uploadType=resumable&upload_id=" + upload_id}};
    return reply;
  }
  // From here on the request has to name an existing file.
  const auto it = files_.find(id);
  if (id.empty() || it == files_.end()) return error_reply(404, "File not found");
  File& file = it->second;
  if (upload && method == "PATCH" && param("uploadType") == "media") {
    file.content = request.body;
    touch(file);
    return json_reply(200, {{"id", file.id}, {"modifiedTime", file.modified}});
  }
  // Moves a file between folders without touching its time or version.
  if (!upload && method == "PATCH") {
    std::vector<std::string> parents;
    // Commas around both sides make whole ids match: removing "f12" leaves "f1" alone, because
    // ",f12," does not contain ",f1,".
    const std::string removed = "," + param("removeParents") + ",";
    for (const auto& parent : file.parents)
      if (removed.find("," + parent + ",") == std::string::npos) parents.push_back(parent);
    if (!param("addParents").empty()) parents.push_back(param("addParents"));
    file.parents = parents;
    return json_reply(200, {{"id", file.id}, {"parents", file.parents}});
  }
  if (!upload && method == "GET") {
    if (param("alt") == "media") {
      Reply reply;
      reply.body = file.content;
      return reply;
    }
    return json_reply(200, drive_json(file));
  }
  return error_reply(405, "Method not allowed");
}

Reply FakeCloud::resumable(const ReceivedRequest& request) {
  const Query query = parse_query(request.target.substr(request.target.find('?') + 1));
  const auto it = uploads_.find(query.at("upload_id"));
  if (it == uploads_.end() || request.method != "PUT") return error_reply(404, "No such upload");
  Upload& upload = it->second;
  // Content-Range: bytes FIRST-LAST/TOTAL
  const std::string range = header(request, "Content-Range");
  size_t first = 0, last = 0, total = 0;
  // A chunk must start where the stored bytes end and be as long as its range says. For 10 bytes
  // sent as 6 and 4, "bytes 0-5/10" passes since 5 + 1 - 0 = 6; the answer is 308 with
  // "bytes=0-5", and the next range must start at 6.
  if (std::sscanf(range.c_str(), "bytes %zu-%zu/%zu", &first, &last, &total) != 3 || first != upload.received.size() ||
      last + 1 - first != request.body.size())
    return error_reply(400, "Bad Content-Range");
  upload.received += request.body;
  upload.total = total;
  if (upload.received.size() < total) {
    Reply reply;
    reply.status = 308;
    reply.reason = "Resume Incomplete";
    reply.headers = {{"Range", "bytes=0-" + std::to_string(upload.received.size() - 1)}};
    return reply;
  }
  File* file = nullptr;
  if (upload.file_id.empty()) {
    File created = upload.metadata;
    created.id = new_id();
    // The pointer is to the element in the map, not to the local copy, so the content set below
    // lands in the stored file.
    file = &(files_[created.id] = created);
  } else {
    file = &files_.at(upload.file_id);
  }
  file->content = std::move(upload.received);
  touch(*file);
  // Erased last, because upload refers to this very entry and its bytes are moved out above.
  uploads_.erase(it);
  return json_reply(200, {{"id", file->id}, {"modifiedTime", file->modified}});
}

Reply FakeCloud::graph(const ReceivedRequest& request, const std::string& path) {
  File* found = nullptr;
  // Here a parent is the folder's name, while Drive stores folder ids. The file must have "Pelio"
  // as its one parent.
  for (auto& [id, file] : files_)
    if (file.name == "library.pelio" && file.parents == std::vector<std::string>{"Pelio"}) found = &file;
  if (path == kGraphFilePath && request.method == "GET") {
    if (!found) return error_reply(404, "itemNotFound");
    return json_reply(200, graph_json(*found));
  }
  if (path == std::string(kGraphFilePath) + ":/content" && request.method == "PUT") {
    const std::string if_match = header(request, "If-Match");
    // Guards against overwriting someone else's change: if the client read version 1 and another
    // write made it 2, the answer is 412 and the content stays. A tag sent when there is no file
    // fails too.
    if (!if_match.empty() && (!found || if_match != etag(*found))) return error_reply(412, "preconditionFailed");
    // Noted before found is set below; afterwards a new file could not be told from an old one,
    // and 201 would never be sent.
    const bool created = !found;
    if (!found) {
      File file{new_id(), "library.pelio", "application/json", {"Pelio"}, {}, {}, 0};
      found = &(files_[file.id] = file);
    }
    found->content = request.body;
    touch(*found);
    return json_reply(created ? 201 : 200, graph_json(*found));
  }
  const std::string items = "/v1.0/me/drive/items/";
  // The 8 is the length of "/content". For ".../items/f1/content" the id is the 2 characters
  // between. The length test demands a non-empty id and keeps the subtraction from wrapping.
  if (path.rfind(items, 0) == 0 && path.size() > items.size() + 8 && path.ends_with("/content") && request.method == "GET") {
    const std::string id = path.substr(items.size(), path.size() - items.size() - 8);
    if (!files_.count(id)) return error_reply(404, "itemNotFound");
    Reply reply;
    // Graph hands out content through a redirect, so the client has to make a second request,
    // which handle() answers without a token.
    reply.status = 302;
    reply.reason = "Found";
    reply.headers = {{"Location", origin() + "/download/" + id}};
    return reply;
  }
  return error_reply(404, "no such endpoint");
}

}  // namespace pelio::cloud::testing
