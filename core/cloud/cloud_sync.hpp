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
// the merge of a remote backup into it. `last_sync` (0: never) lets the merge
// tell local deletions since then from books the remote added.
struct BackupHooks {
  std::function<std::string()> build;
  std::function<void(const nlohmann::json& remote, int64_t last_sync)> apply;
};

// One pull → merge → push against a drive. A remote file we wrote (or merged)
// last is not merged again; a remote that changes between pull and push is
// pulled again before it is overwritten.
class CloudSync {
 public:
  static constexpr int kAttempts = 3;

  CloudSync(CloudDrive& drive, shell::SettingsFile& meta_store, std::string key, BackupHooks hooks,
            NowFunction now = system_now_ms);

  // Throws CloudError with the status-line text.
  void run();

 private:
  std::optional<RemoteFile> pull();
  void push(const std::optional<RemoteFile>& pulled);

  CloudDrive& drive_;
  shell::SettingsFile& meta_store_;
  std::string key_;
  BackupHooks hooks_;
  NowFunction now_;
};

}  // namespace pelio::cloud
