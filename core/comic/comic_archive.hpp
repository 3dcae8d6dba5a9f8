#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zip_archive.hpp"
#include "shell/blob_store.hpp"

namespace pelio::comic {

// An open comic archive of any supported kind: ZIP (.cbz), RAR (.cbr),
// 7-Zip (.cb7) or tar (.cbt), told apart by their bytes, not by the file name.
class ComicArchive {
 public:
  virtual ~ComicArchive() = default;
  // The kind of comic the bytes make: "CBZ", "CBR", "CB7" or "CBT".
  virtual std::string_view kind() const = 0;
  // Normalised names of the file entries.
  virtual std::vector<std::string> names() const = 0;
  // Whether the entry is larger than the archive limits let one entry be.
  virtual bool too_large(const std::string& name) const = 0;
  // One entry's bytes; throws archive::ArchiveError.
  virtual std::string read(const std::string& name) const = 0;
};

// Throws archive::ArchiveError when the bytes are no archive of these kinds.
std::unique_ptr<ComicArchive> open_comic_archive(shell::BlobPtr bytes, archive::ArchiveLimits limits = {});

}  // namespace pelio::comic
