#pragma once
#include <optional>
#include <string>

#include "archive/zip_archive.hpp"

namespace pelio::library {

// Entries bigger than this are never taken as a cover by the size scan.
inline constexpr uint64_t kMaxScannedCoverBytes = 5'000'000;

struct EpubCoverEntry {
  std::string path;  // archive path of the image
  std::string bytes;
};

// The cover image of an EPUB container, first hit wins:
//  1. the image the package document declares as its cover (cover-image
//     property or <meta name="cover">), else a manifest image whose id
//     starts with "cover";
//  2. the first JPEG, PNG, GIF or WebP image of the manifest;
//  3. a fixed path: cover.jpg, cover.jpeg, cover.png, images/cover.jpg,
//     images/cover.jpeg, OEBPS/cover.jpg, OEBPS/images/cover.jpg,
//     OEBPS/cover.jpeg, OPS/cover.jpg, OPS/images/cover.jpg (each as
//     written, then in upper case);
//  4. the largest image entry under 5,000,000 bytes (by the sizes in the
//     ZIP directory; the first of equal sizes wins).
// Only the container, the package document and the chosen image are
// inflated. nullopt when nothing qualifies.
std::optional<EpubCoverEntry> find_epub_cover(const archive::ZipArchive& zip);

}  // namespace pelio::library
