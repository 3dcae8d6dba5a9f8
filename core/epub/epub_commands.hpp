#pragma once
#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"

namespace pelio::epub {

// Bridge commands for EPUB books:
//   epub_open  {blobId}  -> {bookId, title, metadata, spine, toc, entries, cover}
//   epub_text  {bookId}  -> {fullText, chapterTexts:[{title, text, href, pos}]}
//                           (emits "epub-text-progress" {bookId, done, total})
//   epub_close {bookId}  -> {closed}
// and the resource route pelio://app/book/<bookId>/<entry path>.
void register_epub_commands(shell::CommandRegistry& registry, shell::CoreContext& context);

}  // namespace pelio::epub
