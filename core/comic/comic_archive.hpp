#pragma once
#include <memory>
#include <string>
#include <vector>

#include "archive/zip_archive.hpp"
#include "shell/blob_store.hpp"

namespace pelio::comic {

// An open comic archive of any supported kind: ZIP (.cbz), RAR (.cbr) or
// 7-Zip (.cb7), told apart by their first bytes, not by the file name.
class ComicArchive {
 public:
  virtual ~ComicArchive() = default;
  // Normalised names of the file entries.
  virtual std::vector<std::string> names() const = 0;
  // One entry's bytes; throws archive::ArchiveError.
  virtual std::string read(const std::string& name) const = 0;
};

// Throws archive::ArchiveError when the bytes are no archive of these kinds.
std::unique_ptr<ComicArchive> open_comic_archive(shell::BlobPtr bytes, archive::ArchiveLimits limits = {});

}  // namespace pelio::comic
