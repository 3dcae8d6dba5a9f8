/*
 * Makes a cover data URL from a book's or picture's bytes, with one path for each CoverSource.
 * Callers turn a kind name into a CoverSource first, then pass it on with the blob. Nothing here
 * catches exceptions, so a failure in a helper reaches the caller.
 */
#include "library/cover_maker.hpp"

#include "archive/zip_archive.hpp"
#include "epub/media_types.hpp"
#include "library/cover_image.hpp"
#include "library/data_url.hpp"
#include "library/epub_cover_search.hpp"
#include "library/pdf_cover.hpp"

namespace pelio::library {
namespace {

constexpr std::string_view kJpeg = "image/jpeg";
constexpr int kCustomCoverQuality = 85;

std::optional<std::string> epub_cover(const shell::BlobPtr& bytes) {
  const archive::ZipArchive zip(bytes);
  const auto found = find_epub_cover(zip);
  if (!found) return std::nullopt;
  if (const auto picture = decode_image(found->bytes)) return make_data_url(kJpeg, cover_jpeg(*picture));
  // stb_image does not read WebP, for one, so such a cover keeps its own bytes and a media type
  // taken from its path.
  return make_data_url(epub::media_type_for_path(found->path), found->bytes);
}

std::optional<std::string> picture_cover(const shell::BlobPtr& bytes) {
  const auto picture = decode_image(bytes->view());
  if (!picture) return std::nullopt;
  // cover_jpeg would fix the quality at kCoverJpegQuality, so the two steps are called separately
  // here.
  return make_data_url(kJpeg, encode_jpeg(fill_and_crop(*picture, kCoverWidth, kCoverHeight), kCustomCoverQuality));
}

}  // namespace

std::optional<CoverSource> cover_source_from_name(std::string_view name) {
  if (name == "pdf") return CoverSource::Pdf;
  if (name == "epub") return CoverSource::Epub;
  if (name == "image") return CoverSource::Image;
  return std::nullopt;
}

std::optional<std::string> make_cover_data_url(CoverSource source, const shell::BlobPtr& bytes) {
  switch (source) {
    case CoverSource::Pdf:
      return make_data_url(kJpeg, make_pdf_cover(bytes));
    case CoverSource::Epub:
      return epub_cover(bytes);
    case CoverSource::Image:
      return picture_cover(bytes);
  }
  return std::nullopt;
}

}  // namespace pelio::library
