#pragma once
#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"

namespace pelio::comic {

// Bridge commands for comic books (.cbz, .cbr, .cb7, .cbt):
//   comic_open  {blobId}  -> {comicId, kind, pages: [entry names in reading order], tooLarge}
//                            kind is what the bytes make ("CBZ", "CBR", "CB7",
//                            "CBT"); tooLarge the numbers (from 1) of pages past
//                            the entry size limit; pages is empty and comicId
//                            null when the archive holds no images; fails with
//                            the reason for an unreadable archive
//   comic_cover {comicId} -> {dataUrl} (first page stretched to 200 x 280) or null
//   comic_close {comicId} -> {closed}
// and the route pelio://app/comic/<comicId>/<n> (see comic_page_route.hpp).
void register_comic_commands(shell::CommandRegistry& registry, shell::CoreContext& context);

}  // namespace pelio::comic
