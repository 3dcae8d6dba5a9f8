#pragma once
#include <set>
#include <string>
#include <vector>

#include "archive/zip_archive.hpp"
#include "shell/blob_store.hpp"

namespace pelio::comic {

// A RAR, 7-Zip or tar archive in memory, read through libarchive under the
// same limits as ZIP archives: entry count, declared and actual entry
// sizes, and the total. Names are normalised and read as UTF-8 whatever the
// process locale; entries whose paths escape the root and folders are not
// listed. Failures throw archive::ArchiveError.
class LibarchiveReader {
 public:
  explicit LibarchiveReader(shell::BlobPtr bytes, archive::ArchiveLimits limits = {});

  const std::vector<std::string>& names() const { return names_; }
  // Whether the entry declares more bytes than one entry may hold; reading
  // it fails.
  bool too_large(const std::string& name) const { return too_large_.contains(name); }
  // The entry's bytes. Each read walks the archive from its start (these
  // formats have no central directory to seek by).
  std::string read(const std::string& name) const;

 private:
  shell::BlobPtr bytes_;
  archive::ArchiveLimits limits_;
  std::vector<std::string> names_;
  std::set<std::string> too_large_;
};

}  // namespace pelio::comic
