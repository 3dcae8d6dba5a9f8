#pragma once
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cloud/cloud_drive.hpp"
#include "cloud/token_service.hpp"
#include "shell/settings_store.hpp"

namespace pelio::cloud {

// What the last sync of a provider left in pelio-cloud.json under
// "meta:" + key.
struct SyncMeta {
  std::string file_id;
  std::string remote_modified;
  int64_t last_sync = 0;  // milliseconds since the epoch; 0: never
};
SyncMeta read_sync_meta(shell::SettingsFile& store, const std::string& key);
// Merges the given members into the stored object and saves the file.
void write_sync_meta(shell::SettingsFile& store, const std::string& key, const SyncMeta& meta);
void erase_sync_meta(shell::SettingsFile& store, const std::string& key);

// The local side of a sync: the backup of the local data, serialised, and
// the merge of a remote backup (its text, already known to carry the backup
// marker) into it; `previous` is what the last sync left.
struct BackupHooks {
  std::function<std::string()> build;
  std::function<void(const std::string& remote, const SyncMeta& previous)> apply;
};

// One pull → merge → push against a drive. A remote file we wrote (or merged)
// last is not merged again; a remote that changes between pull and push is
// pulled again before it is overwritten.
class CloudSync {
 public:
  static constexpr int kAttempts = 3;

  CloudSync(CloudDrive& drive, shell::SettingsFile& meta_store, std::string key, BackupHooks hooks,
            NowFunction now = system_now_ms);

  // Pull, then push, pulling again (up to kAttempts times) when the remote
  // changed in between. Throws CloudError with the status-line text.
  void run();

  // The two halves, for callers that merge in between: `pull` merges a
  // remote file that is not our own last push and answers the file as
  // found; `push` throws RemoteChanged when it is no longer that file.
  std::optional<RemoteFile> pull();
  void push(const std::optional<RemoteFile>& pulled);

 private:
  CloudDrive& drive_;
  shell::SettingsFile& meta_store_;
  std::string key_;
  BackupHooks hooks_;
  NowFunction now_;
};

}  // namespace pelio::cloud
