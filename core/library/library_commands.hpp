#pragma once
#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"

namespace pelio::library {

// Library commands for the page:
//   cover_make   {blobId, kind: "pdf" | "epub" | "image"} -> {dataUrl} or null
//                a 200 x 280 JPEG data URL (an EPUB cover image that does not
//                decode is returned as extracted); null when there is none
//   library_list {} -> every record, most recently opened first, without its
//                cover pictures: {…record, hasCover, hasCustomCover, coverVersion}
// and the route pelio://app/cover/<libraryId> (the record's cover) and
// pelio://app/cover/custom/<libraryId> (its custom cover): the image bytes
// of the data URL stored on the record; 404 when there is none or it is not
// an image data URL.
void register_library_commands(shell::CommandRegistry& commands, shell::CoreContext& context);

}  // namespace pelio::library
