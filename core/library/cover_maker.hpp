#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "shell/blob_store.hpp"

namespace pelio::library {

enum class CoverSource { Pdf, Epub, Image };

// "pdf", "epub" or "image"; nullopt for anything else.
std::optional<CoverSource> cover_source_from_name(std::string_view name);

// The cover data URL of a book's bytes: a 200 x 280 JPEG of the PDF's
// first page, of the EPUB's cover image, or of the picture itself (custom
// covers, at quality 85). An EPUB cover image that cannot be decoded is
// kept as extracted. nullopt when the book has no cover to give (an EPUB
// without images, a picture that does not decode). Throws when the PDF or
// the EPUB container cannot be read.
std::optional<std::string> make_cover_data_url(CoverSource source, const shell::BlobPtr& bytes);

}  // namespace pelio::library
