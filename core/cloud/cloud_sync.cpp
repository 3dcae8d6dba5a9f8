/*
 * Syncs one backup file with a drive by comparing the remote id and modification time with those
 * saved after the last sync. Pull downloads and merges a version not seen before; push uploads the
 * local backup if the remote is still as pulled. Both save the resulting state, which is how the
 * next pull recognises a version it can skip.
 */
#include "cloud/cloud_sync.hpp"

#include "cloud/cloud_error.hpp"

namespace pelio::cloud {
namespace {

using Json = nlohmann::json;

std::string meta_name(const std::string& key) { return "meta:" + key; }

// Two absent files count as equal, so a first push may create the file; a file that appeared or
// vanished since the pull counts as a change.
bool same_state(const std::optional<RemoteFile>& a, const std::optional<RemoteFile>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->id == b->id && a->modified == b->modified);
}

}  // namespace

SyncMeta read_sync_meta(shell::SettingsFile& store, const std::string& key) {
  SyncMeta meta;
  const auto stored = store.get(meta_name(key));
  // Without a stored object the ids are empty and last_sync is 0, so a remote file with an id is
  // treated as new.
  if (!stored || !stored->is_object()) return meta;
  meta.file_id = stored->value("fileId", "");
  meta.remote_modified = stored->value("remoteModified", "");
  if (const auto it = stored->find("lastSync"); it != stored->end() && it->is_number()) meta.last_sync = it->get<int64_t>();
  return meta;
}

void write_sync_meta(shell::SettingsFile& store, const std::string& key, const SyncMeta& meta) {
  // Other members of the entry, such as "linked" and "books", must survive this write.
  auto stored = store.get(meta_name(key)).value_or(Json::object());
  if (!stored.is_object()) stored = Json::object();
  stored["fileId"] = meta.file_id;
  stored["remoteModified"] = meta.remote_modified;
  stored["lastSync"] = meta.last_sync;
  store.set(meta_name(key), stored);
  store.save();
}

void erase_sync_meta(shell::SettingsFile& store, const std::string& key) {
  store.erase(meta_name(key));
  store.save();
}

CloudSync::CloudSync(CloudDrive& drive, shell::SettingsFile& meta_store, std::string key, BackupHooks hooks,
                     NowFunction now)
    : drive_(drive), meta_store_(meta_store), key_(std::move(key)), hooks_(std::move(hooks)), now_(std::move(now)) {}

void CloudSync::run() {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::optional<RemoteFile> pulled = pull();
    try {
      push(pulled);
      return;
    } catch (const RemoteChanged&) {
      // Another device wrote in between: merge its version before ours replaces it.
    }
  }
  throw CloudError("The remote backup kept changing during the sync; try again");
}

std::optional<RemoteFile> CloudSync::pull() {
  std::optional<RemoteFile> remote = drive_.find();
  if (!remote) return std::nullopt;
  const SyncMeta meta = read_sync_meta(meta_store_, key_);
  // Our own last push (or a version already merged) holds nothing new, and
  // merging it again could roll back what changed here since.
  if (remote->id == meta.file_id && remote->modified == meta.remote_modified) return remote;

  const std::string text = drive_.download(*remote);
  // Parsing without exceptions gives a non-object for broken text, so it ends in the same error as
  // a missing marker.
  const Json document = Json::parse(text, nullptr, false);
  if (!document.is_object() || !document.contains("_pelio")) throw CloudError("Remote file is not a valid .pelio backup");
  // Merge first, then save the metadata: if the merge throws, this version stays unrecorded and
  // the next pull tries it again.
  hooks_.apply(text, meta);
  write_sync_meta(meta_store_, key_, {remote->id, remote->modified, now_()});
  return remote;
}

void CloudSync::push(const std::optional<RemoteFile>& pulled) {
  // Building comes before the lookup, to keep the time between the check and the upload short.
  const std::string content = hooks_.build();
  const std::optional<RemoteFile> current = drive_.find();
  if (!same_state(current, pulled)) throw RemoteChanged();
  const RemoteFile written = drive_.upload(current, content);
  write_sync_meta(meta_store_, key_, {written.id, written.modified, now_()});
}

}  // namespace pelio::cloud
