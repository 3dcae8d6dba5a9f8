#pragma once
#include <cstddef>
#include <string>

#include "bundle/bundle_format.hpp"
#include "shell/blob_store.hpp"

namespace pelio::bundle {

// A bundle taken apart: the book to open and the sender's annotations for
// the sandbox, every part checked. Nothing the manifest says steers where
// the book goes: its type is one of the reader's book types and its name a
// plain file name of that type.
struct OpenedBundle {
  std::string book;       // the book file's bytes
  std::string book_name;  // the name to open it under
  std::string file_type;
  // { highlights, bookmarks, hlLabels, hlStyle (or null), analysis (or null),
  //   subjects, source, contentHash, exportedAt }
  Json sandbox;
  size_t skipped = 0;  // annotation records and subjects left out as malformed
};

// Reads a .pel bundle. Throws BundleError with the text for the reader:
// "Not a valid .pel file — missing manifest.json", "Not a valid .pel file",
// "Book file not found in .pel bundle", or why the archive was refused
// (damaged, over a size, count or ratio limit). An annotations, analysis or
// subjects entry that cannot be read counts as absent.
OpenedBundle read_bundle(shell::BlobPtr bundle);

}  // namespace pelio::bundle
