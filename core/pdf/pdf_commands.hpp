#pragma once
#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"

namespace pelio::pdf {

// PDF commands for the page (page numbers 1-based unless noted):
//   pdf_open  {blobId}       -> {docId, pageCount, title,
//                                outline: [{title, page (0-based, -1 none), children}],
//                                pages: [{x0, y0, width, height}]}
//   pdf_text  {docId}        -> {fullText, pdfPageOffsets, chapterTexts: [{title, text}]}
//                               with "pdf-text-progress" {docId, done, total} events
//   pdf_words {docId, page}  -> {page, bounds: {x0, y0, x1, y1},
//                                lines: [[{text, x0, y0, x1, y1}]]}
//   pdf_close {docId}        -> {closed}
// and the route pelio://app/pdf/<docId>/<page>.png?scale=<s>.
void register_pdf_commands(shell::CommandRegistry& commands, shell::CoreContext& context);

}  // namespace pelio::pdf
