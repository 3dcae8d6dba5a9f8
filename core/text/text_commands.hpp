#pragma once
#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"
#include "shell/granted_paths.hpp"

namespace pelio::text {

// Bridge commands of the text formats. Every offset in a result counts
// UTF-16 code units of the text it refers to (JavaScript string indices),
// so the page slices page and chapter texts itself instead of receiving
// them twice.
//
//   text_load {blobId}
//     -> {blank: true}                            file holds only white space
//     -> {blank: false, text, title, chapters, pages, toc}
//   text_layout {text}                            text already decoded (MOBI, FB2, sample)
//     -> {title, chapters, pages, toc}
//        title: first-line title or null
//        chapters: [{title, pos, end, text?}]     text given only when it is not text.slice(pos, end)
//        pages: [{start, end}]                    600-word pages of `text`
//        toc: [{label, page}]                     the contents list
//   docx_convert {blobId}
//     -> {problem: "legacy_doc" | "password_protected" | "not_docx" | "empty", message}
//     -> {problem: null, text, html, pageKind: "html" | "txt", pages, chapters, toc}
//        pages slice `html` (8 blocks each) or `text` (600 words each)
//        damaged files fail with the reason
//   markdown_render {blobId, path?}
//                             -> {html, text, chapters, toc: [{label, page, id}]}
//        `path`, a file the user chose, lets pictures in its folder show
//   html_book_load {blobId}   -> {title, html, text}
void register_text_commands(shell::CommandRegistry& registry, shell::CoreContext& context,
                            const shell::GrantedPaths& granted_paths);

}  // namespace pelio::text
