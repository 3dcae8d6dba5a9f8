#pragma once
#include <mutex>

#include "cloud/cloud_drive.hpp"
#include "cloud/drive_http.hpp"

namespace pelio::cloud {

// Google Drive v3: the folder "Pelio" (found or made once per run), the file
// "library.pelio" in it, moved there before an update when it lies elsewhere.
// Content above `resumable_above` bytes goes through a resumable upload.
class GoogleDrive : public CloudDrive {
 public:
  static constexpr size_t kResumableAbove = 5 * 1024 * 1024;
  static constexpr size_t kChunkBytes = 4 * 1024 * 1024;  // a multiple of 256 KiB

  GoogleDrive(DriveHttp& http, std::string api_origin, size_t resumable_above = kResumableAbove);

  std::optional<RemoteFile> find() override;
  std::string download(const RemoteFile& file) override;
  RemoteFile upload(const std::optional<RemoteFile>& current, const std::string& content) override;

  std::string ensure_folder();

 private:
  void relocate(const RemoteFile& file, const std::string& folder);
  RemoteFile create_multipart(const std::string& folder, const std::string& content);
  RemoteFile update_media(const RemoteFile& file, const std::string& content);
  RemoteFile upload_resumable(const std::string& start_url, const std::string& method, const std::string& metadata,
                              const std::string& content);

  DriveHttp& http_;
  std::string api_;
  size_t resumable_above_;
  std::mutex folder_mutex_;
  std::string folder_id_;
};

}  // namespace pelio::cloud
