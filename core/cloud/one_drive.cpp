/*
 * Keeps a single sync file in OneDrive through Microsoft Graph. `find` and `upload` address it by
 * path, `download` by the id in a `RemoteFile`. The eTag that `find` or `upload` returns is meant
 * to come back with the next `upload`, where it makes the write conditional, so a change made in
 * between surfaces as `RemoteChanged` instead of being overwritten. Other failed statuses become
 * `CloudError`.
 */
#include "cloud/one_drive.hpp"

#include <nlohmann/json.hpp>

#include "cloud/cloud_error.hpp"
#include "cloud/token_request.hpp"
#include "util/utf.hpp"

namespace pelio::cloud {
namespace {

using Json = nlohmann::json;

// The colon after "root" opens Graph's path addressing; `upload` adds the closing one before
// "/content".
std::string file_path() { return std::string("/v1.0/me/drive/root:/") + kSyncFolderName + "/" + kSyncFileName; }

// A value of another type counts as missing, since `get<std::string>` would throw on it.
std::string text_of(const Json& json, const char* name) {
  const auto it = json.find(name);
  return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Parsing runs with exceptions off: malformed text yields a discarded value, which is no object,
// and so ends in the same `CloudError` as a missing id.
RemoteFile item(const net::Response& response, const std::string& what) {
  const Json json = Json::parse(response.text(), nullptr, false);
  if (!json.is_object() || text_of(json, "id").empty()) throw CloudError(what + ": the answer names no file");
  return {text_of(json, "id"), text_of(json, "lastModifiedDateTime"), {}, text_of(json, "eTag")};
}

}  // namespace

OneDrive::OneDrive(DriveHttp& http, std::string api_origin) : http_(http), api_(std::move(api_origin)) {}

std::optional<RemoteFile> OneDrive::find() {
  const net::Response found = http_.send({"GET", api_ + file_path(), {}, nullptr, {}});
  // No file yet is a normal answer, so it is told apart before the general status check.
  if (found.status == 404) return std::nullopt;
  if (!is_ok(found)) throw CloudError("OneDrive lookup failed: " + std::to_string(found.status));
  return item(found, "OneDrive lookup failed");
}

std::string OneDrive::download(const RemoteFile& file) {
  net::Response got = http_.send({"GET", api_ + "/v1.0/me/drive/items/" + url_encode(file.id) + "/content", {}, nullptr, {}});
  // Graph answers with a redirect to a pre-authenticated address, which
  // must not receive our token.
  const std::string location = header_value(got, "Location");
  if (got.status == 302 && !location.empty()) got = http_.send_anonymous({"GET", location, {}, nullptr, {}});
  if (!is_ok(got)) throw CloudError("OneDrive download failed: " + std::to_string(got.status));
  return util::sanitize_utf8(got.text());
}

RemoteFile OneDrive::upload(const std::optional<RemoteFile>& current, const std::string& content) {
  net::Request put{"PUT", api_ + file_path() + ":/content", {{"Content-Type", "application/json"}},
                   shell::make_memory_blob(content), {}};
  // With no known file or eTag the header is left out and the upload is unconditional.
  if (current && !current->etag.empty()) put.headers.emplace_back("If-Match", current->etag);
  const net::Response done = http_.send(put);
  // 412 means the If-Match eTag no longer fits; tested first so that callers can tell a conflict
  // from other failures.
  if (done.status == 412) throw RemoteChanged();
  if (!is_ok(done))
    throw CloudError("OneDrive upload failed: " + std::to_string(done.status) + " " + util::sanitize_utf8(done.text()));
  return item(done, "OneDrive upload failed");
}

}  // namespace pelio::cloud
