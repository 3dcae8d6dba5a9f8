#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelio::cloud {

// The synced file as the drive describes it.
struct RemoteFile {
  std::string id;
  std::string modified;  // the provider's modification time text
  std::vector<std::string> parents;  // Google Drive only
  std::string etag;                  // OneDrive only
};

// The remote file changed after we read it; the caller pulls again.
class RemoteChanged : public std::runtime_error {
 public:
  RemoteChanged() : std::runtime_error("The remote backup changed during the sync") {}
};

// One cloud drive holding "library.pelio" in the folder "Pelio".
class CloudDrive {
 public:
  virtual ~CloudDrive() = default;
  virtual std::optional<RemoteFile> find() = 0;
  virtual std::string download(const RemoteFile& file) = 0;
  // Replaces `current` (or creates the file when there is none) with
  // `content`. Throws RemoteChanged when the drive can tell that `current`
  // is no longer the file's state.
  virtual RemoteFile upload(const std::optional<RemoteFile>& current, const std::string& content) = 0;
};

inline constexpr const char* kSyncFileName = "library.pelio";
inline constexpr const char* kSyncFolderName = "Pelio";

}  // namespace pelio::cloud
