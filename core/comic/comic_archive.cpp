/*
 * Recognises a comic archive by its leading bytes and wraps the fitting reader behind one
 * interface. ZIP files go to the program's own ZIP reader; RAR, 7-Zip and tar share the libarchive
 * reader and differ only in the kind they report.
 */
#include "comic/comic_archive.hpp"

#include "comic/libarchive_reader.hpp"

namespace pelio::comic {
namespace {

class ZipComic final : public ComicArchive {
 public:
  ZipComic(shell::BlobPtr bytes, archive::ArchiveLimits limits) : zip_(std::move(bytes), limits) {}
  std::string_view kind() const override { return "CBZ"; }
  bool too_large(const std::string& name) const override {
    const archive::ArchiveEntry* entry = zip_.find(name);
    // An unknown name counts as not too large, and an entry of exactly the limit is still allowed.
    return entry != nullptr && entry->size > zip_.limits().max_entry_size;
  }
  std::vector<std::string> names() const override {
    std::vector<std::string> out;
    for (const archive::ArchiveEntry& entry : zip_.entries()) out.push_back(entry.name);
    return out;
  }
  std::string read(const std::string& name) const override { return zip_.read(name); }

 private:
  archive::ZipArchive zip_;
};

class OtherComic final : public ComicArchive {
 public:
  // kind is kept as a view, not copied, so it must outlive the object; the string literals passed
  // below do.
  OtherComic(shell::BlobPtr bytes, archive::ArchiveLimits limits, std::string_view kind)
      : reader_(std::move(bytes), limits), kind_(kind) {}
  std::string_view kind() const override { return kind_; }
  bool too_large(const std::string& name) const override { return reader_.too_large(name); }
  std::vector<std::string> names() const override { return reader_.names(); }
  std::string read(const std::string& name) const override { return reader_.read(name); }

 private:
  LibarchiveReader reader_;
  std::string_view kind_;
};

// POSIX and GNU tar headers carry "ustar" at byte 257.
bool is_tar(std::string_view bytes) { return bytes.size() >= 512 && bytes.substr(257, 5) == "ustar"; }

}  // namespace

std::unique_ptr<ComicArchive> open_comic_archive(shell::BlobPtr bytes, archive::ArchiveLimits limits) {
  // substr stops at the end of a shorter blob, and the tests then simply fail. The view points
  // into the blob, which is moved away only in the branch that returns.
  const std::string_view head = bytes->view().substr(0, 8);
  // The second mark is the end-of-directory record, with which a ZIP without entries begins.
  if (head.starts_with("PK\x03\x04") || head.starts_with("PK\x05\x06"))
    return std::make_unique<ZipComic>(std::move(bytes), limits);
  // These six bytes are common to the RAR 4 and RAR 5 signatures.
  if (head.starts_with("Rar!\x1A\x07")) return std::make_unique<OtherComic>(std::move(bytes), limits, "CBR");
  if (head.starts_with("7z\xBC\xAF\x27\x1C")) return std::make_unique<OtherComic>(std::move(bytes), limits, "CB7");
  if (is_tar(bytes->view())) return std::make_unique<OtherComic>(std::move(bytes), limits, "CBT");
  throw archive::ArchiveError("not a ZIP, RAR, 7-Zip or tar archive");
}

}  // namespace pelio::comic
