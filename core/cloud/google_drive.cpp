/*
 * Stores the backup on Google Drive through its v3 REST interface, with DriveHttp adding the token
 * and handling retries. An upload first makes sure of the folder, moves an existing file into it,
 * then picks one of three ways to send the content, by its size and by whether the file exists.
 * Each way ends in the id and modification time that Drive reports, which the sync keeps to
 * recognise its own version later.
 */
#include "cloud/google_drive.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cloud/cloud_error.hpp"
#include "cloud/pkce.hpp"
#include "cloud/token_request.hpp"
#include "util/utf.hpp"

namespace pelio::cloud {
namespace {

using Json = nlohmann::json;
constexpr const char* kFolderType = "application/vnd.google-apps.folder";

net::Request request(std::string method, std::string url, std::string content_type = {}, std::string body = {}) {
  net::Request r;
  r.method = std::move(method);
  r.url = std::move(url);
  if (!content_type.empty()) r.headers.emplace_back("Content-Type", std::move(content_type));
  // An empty body leaves r.body unset, as for the GET requests and the move.
  if (!body.empty()) r.body = shell::make_memory_blob(std::move(body));
  return r;
}

Json answer_json(const net::Response& response, const std::string& what) {
  Json json = Json::parse(response.text(), nullptr, false);
  if (!json.is_object()) throw CloudError(what + ": the answer is not JSON");
  return json;
}

// A missing member or one that is not a string gives an empty text, so callers test for empty
// instead of catching exceptions.
std::string text_of(const Json& json, const char* name) {
  const auto it = json.find(name);
  return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

RemoteFile remote_file(const Json& json) {
  RemoteFile file;
  file.id = text_of(json, "id");
  file.modified = text_of(json, "modifiedTime");
  if (const auto it = json.find("parents"); it != json.end() && it->is_array())
    for (const auto& parent : *it)
      if (parent.is_string()) file.parents.push_back(parent.get<std::string>());
  return file;
}

RemoteFile written_file(const net::Response& response, const std::string& what) {
  RemoteFile file = remote_file(answer_json(response, what));
  // Without an id the sync could not recognise this file at the next pull, so a success status
  // alone is not enough.
  if (file.id.empty()) throw CloudError(what + ": the answer names no file");
  return file;
}

std::string status_of(const net::Response& response) { return std::to_string(response.status); }

// The upload position a 308 answer confirms: the byte after "Range: bytes=0-N".
size_t confirmed_bytes(const net::Response& response) {
  const std::string range = header_value(response, "Range");
  const size_t dash = range.rfind('-');
  // No Range header means that nothing is confirmed yet, so the answer is 0. "bytes=0-4194303"
  // gives 4194304, the offset of the next byte to send.
  if (range.empty() || dash == std::string::npos) return 0;
  return std::stoull(range.substr(dash + 1)) + 1;
}

}  // namespace

GoogleDrive::GoogleDrive(DriveHttp& http, std::string api_origin, size_t resumable_above)
    : http_(http), api_(std::move(api_origin)), resumable_above_(resumable_above) {}

std::string GoogleDrive::ensure_folder() {
  // Held across both requests, so that two threads using this object cannot each find no folder
  // and each create one.
  std::lock_guard lock(folder_mutex_);
  if (!folder_id_.empty()) return folder_id_;
  const Form list = {{"q", std::string("name='") + kSyncFolderName + "' and mimeType='" + kFolderType + "' and trashed=false"},
                     {"spaces", "drive"},
                     {"fields", "files(id)"}};
  const net::Response found = http_.send(request("GET", api_ + "/drive/v3/files?" + form_encode(list)));
  if (!is_ok(found)) throw CloudError("Drive folder lookup failed: " + status_of(found));
  const Json files = answer_json(found, "Drive folder lookup failed").value("files", Json::array());
  // Takes the first match if there are several. An entry without a usable id is passed over, and a
  // new folder is made.
  if (files.is_array() && !files.empty() && files[0].is_object() && !text_of(files[0], "id").empty())
    return folder_id_ = text_of(files[0], "id");

  const Json folder = {{"name", kSyncFolderName}, {"mimeType", kFolderType}};
  const net::Response made =
      http_.send(request("POST", api_ + "/drive/v3/files?fields=id", "application/json", folder.dump()));
  if (!is_ok(made)) throw CloudError("Drive folder create failed: " + status_of(made));
  // If the answer has no id, folder_id_ stays empty and the next call starts again with the
  // lookup.
  folder_id_ = text_of(answer_json(made, "Drive folder create failed"), "id");
  if (folder_id_.empty()) throw CloudError("Drive folder create failed: the answer names no folder");
  return folder_id_;
}

std::optional<RemoteFile> GoogleDrive::find() {
  // The query does not name a folder, so a file lying elsewhere on the drive is found too.
  // "parents" is requested because relocate() needs it.
  const Form list = {{"q", std::string("name='") + kSyncFileName + "' and trashed=false"},
                     {"spaces", "drive"},
                     {"fields", "files(id,name,modifiedTime,parents)"}};
  const net::Response found = http_.send(request("GET", api_ + "/drive/v3/files?" + form_encode(list)));
  if (!is_ok(found)) throw CloudError("Drive list failed: " + status_of(found));
  const Json files = answer_json(found, "Drive list failed").value("files", Json::array());
  if (!files.is_array() || files.empty() || !files[0].is_object()) return std::nullopt;
  return remote_file(files[0]);
}

std::string GoogleDrive::download(const RemoteFile& file) {
  const net::Response got = http_.send(request("GET", api_ + "/drive/v3/files/" + url_encode(file.id) + "?alt=media"));
  if (!is_ok(got)) throw CloudError("Drive download failed: " + status_of(got));
  return util::sanitize_utf8(got.text());
}

void GoogleDrive::relocate(const RemoteFile& file, const std::string& folder) {
  // Already in the folder, which saves a request on an ordinary push.
  if (std::find(file.parents.begin(), file.parents.end(), folder) != file.parents.end()) return;
  Form params = {{"addParents", folder}};
  std::string removed;
  // Joins the old parents with commas: "a" and "b" become "a,b". With no known parents,
  // removeParents is left out and the folder is only added.
  for (const auto& parent : file.parents) removed += (removed.empty() ? "" : ",") + parent;
  if (!removed.empty()) params.emplace_back("removeParents", removed);
  params.emplace_back("fields", "id,parents");
  try {
    // The status is not looked at: a refused move does not stop the upload, just like the
    // CloudError caught below.
    http_.send(request("PATCH", api_ + "/drive/v3/files/" + url_encode(file.id) + "?" + form_encode(params)));
  } catch (const CloudError&) {
    // A file left outside the folder still syncs; the next push tries again.
  }
}

RemoteFile GoogleDrive::create_multipart(const std::string& folder, const std::string& content) {
  // The boundary must not occur in the content, or the body would be split in the wrong place;
  // hence the random part.
  const std::string boundary = "pelio" + random_text(8);
  const Json metadata = {{"name", kSyncFileName}, {"mimeType", "application/json"}, {"parents", {folder}}};
  // Two parts in a fixed order, metadata first and then the content. The blank line ends each
  // part's headers, and the closing "--" after the last boundary ends the body.
  const std::string body = "--" + boundary + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n" + metadata.dump() +
                           "\r\n--" + boundary + "\r\nContent-Type: application/json\r\n\r\n" + content + "\r\n--" +
                           boundary + "--";
  const net::Response made = http_.send(request("POST", api_ + "/upload/drive/v3/files?uploadType=multipart&fields=id,modifiedTime",
                                                "multipart/related; boundary=" + boundary, body));
  if (!is_ok(made)) throw CloudError("Drive create failed: " + status_of(made) + " " + util::sanitize_utf8(made.text()));
  return written_file(made, "Drive create failed");
}

RemoteFile GoogleDrive::update_media(const RemoteFile& file, const std::string& content) {
  const net::Response done =
      http_.send(request("PATCH", api_ + "/upload/drive/v3/files/" + url_encode(file.id) + "?uploadType=media&fields=id,modifiedTime",
                         "application/json", content));
  if (!is_ok(done)) throw CloudError("Drive update failed: " + status_of(done));
  return written_file(done, "Drive update failed");
}

// Opens an upload session with the metadata, then sends the content in pieces to the address given
// in the Location header. The total length is announced at the start and repeated with each piece.
RemoteFile GoogleDrive::upload_resumable(const std::string& start_url, const std::string& method,
                                         const std::string& metadata, const std::string& content) {
  net::Request start = request(method, start_url, "application/json; charset=UTF-8", metadata);
  start.headers.emplace_back("X-Upload-Content-Type", "application/json");
  start.headers.emplace_back("X-Upload-Content-Length", std::to_string(content.size()));
  const net::Response session = http_.send(start);
  const std::string location = header_value(session, "Location");
  if (!is_ok(session) || location.empty()) throw CloudError("Drive upload failed: " + status_of(session));

  size_t sent = 0;
  while (true) {
    // For 10 MiB (10485760 bytes), fully confirmed pieces are 0-4194303, 4194304-8388607 and
    // 8388608-10485759. The end of a Content-Range is inclusive, hence the -1.
    const size_t length = std::min(kChunkBytes, content.size() - sent);
    net::Request chunk = request("PUT", location, "application/json", content.substr(sent, length));
    chunk.headers.emplace_back("Content-Range", "bytes " + std::to_string(sent) + "-" + std::to_string(sent + length - 1) +
                                                    "/" + std::to_string(content.size()));
    const net::Response answer = http_.send(chunk);
    if (is_ok(answer)) return written_file(answer, "Drive upload failed");
    // 308 means that the session waits for more bytes. DriveHttp does not retry it, so it arrives
    // here at once.
    if (answer.status != 308) throw CloudError("Drive upload failed: " + status_of(answer));
    const size_t confirmed = confirmed_bytes(answer);
    // The position must move forward, or the loop might never end. It must not pass the content's
    // size either, or the unsigned subtraction for the next length would wrap around.
    if (confirmed <= sent || confirmed > content.size()) throw CloudError("Drive upload failed: the upload made no progress");
    // Continues from what the server confirmed, not from what was sent: if only 1048576 bytes of
    // the first piece were kept, the next one starts at that offset.
    sent = confirmed;
  }
}

RemoteFile GoogleDrive::upload(const std::optional<RemoteFile>& current, const std::string& content) {
  const std::string folder = ensure_folder();
  // Content of exactly resumable_above_ bytes still goes in a single request.
  const bool resumable = content.size() > resumable_above_;
  if (current) {
    relocate(*current, folder);
    if (!resumable) return update_media(*current, content);
    // The empty metadata object leaves the name and folder alone; relocate() has already dealt
    // with the folder.
    return upload_resumable(api_ + "/upload/drive/v3/files/" + url_encode(current->id) + "?uploadType=resumable&fields=id,modifiedTime",
                            "PATCH", "{}", content);
  }
  if (!resumable) return create_multipart(folder, content);
  // A new file gets its name and parent folder when the session is opened, since the pieces carry
  // nothing but content.
  const Json metadata = {{"name", kSyncFileName}, {"mimeType", "application/json"}, {"parents", {folder}}};
  return upload_resumable(api_ + "/upload/drive/v3/files?uploadType=resumable&fields=id,modifiedTime", "POST",
                          metadata.dump(), content);
}

}  // namespace pelio::cloud
