#pragma once
#include <string>
#include <vector>

#include "archive/zip_archive.hpp"
#include "shell/blob_store.hpp"

namespace pelio::comic {

// A RAR or 7-Zip archive in memory, read through libarchive under the same
// limits as ZIP archives: entry count, declared and actual entry sizes, and
// the total. Names are normalised; entries whose paths escape the root and
// folders are not listed. Failures throw archive::ArchiveError.
class LibarchiveReader {
 public:
  explicit LibarchiveReader(shell::BlobPtr bytes, archive::ArchiveLimits limits = {});

  const std::vector<std::string>& names() const { return names_; }
  // The entry's bytes. Each read walks the archive from its start (these
  // formats have no central directory to seek by).
  std::string read(const std::string& name) const;

 private:
  shell::BlobPtr bytes_;
  archive::ArchiveLimits limits_;
  std::vector<std::string> names_;
};

}  // namespace pelio::comic
