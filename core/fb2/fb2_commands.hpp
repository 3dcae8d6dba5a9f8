#pragma once
#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"

namespace pelio::fb2 {

// fb2_load {blobId}
//   -> {text, bookTitle, author, cover, title, chapters, pages, toc}
//      bookTitle / author: from the book's description, or null
//      cover: the coverpage image as a 200 x 280 JPEG data URL, or null
//      title, chapters, pages, toc: the plain text layout of `text` (text_layout)
//   fails with the reason for XML that does not parse
void register_fb2_commands(shell::CommandRegistry& registry, shell::CoreContext& context);

}  // namespace pelio::fb2
