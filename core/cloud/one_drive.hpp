#pragma once
#include "cloud/cloud_drive.hpp"
#include "cloud/drive_http.hpp"

namespace pelio::cloud {

// OneDrive through Microsoft Graph v1.0: the file by its path
// "/me/drive/root:/Pelio/library.pelio" (writing it makes the folder);
// updates carry If-Match with the file's eTag.
class OneDrive : public CloudDrive {
 public:
  OneDrive(DriveHttp& http, std::string api_origin);

  std::optional<RemoteFile> find() override;
  std::string download(const RemoteFile& file) override;
  RemoteFile upload(const std::optional<RemoteFile>& current, const std::string& content) override;

 private:
  DriveHttp& http_;
  std::string api_;
};

}  // namespace pelio::cloud
