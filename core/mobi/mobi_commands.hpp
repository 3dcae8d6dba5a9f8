#pragma once
#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"

namespace pelio::mobi {

// mobi_load {blobId}
//   -> {text, bookTitle, author, cover, textPath, title, chapters, pages, toc}
//      bookTitle / author: from the book's metadata, or null
//      cover: the cover image as a 200 x 280 JPEG data URL, or null
//      textPath: "palmdoc" | "uncompressed" | "kf8"
//      title, chapters, pages, toc: the plain text layout of `text` (text_layout)
//   fails with the reason for a book that cannot be read
void register_mobi_commands(shell::CommandRegistry& registry, shell::CoreContext& context);

}  // namespace pelio::mobi
