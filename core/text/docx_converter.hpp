#pragma once
#include <cstddef>
#include <string>

#include "text/docx_package.hpp"

namespace pelio::text {

// Past this many bytes of text and markup a conversion stops with an error.
inline constexpr size_t kMaxDocxOutputBytes = 64u << 20;

struct DocxContent {
  // Raw text: every paragraph's text followed by two line breaks; tabs are
  // kept, line breaks inside a paragraph become one line break. Text boxes
  // follow the paragraph that anchors them; footnotes and endnotes follow
  // the body.
  std::string text;
  // HTML of the body (before sanitising): headings h1-h6 from paragraph
  // styles, paragraphs, bulleted and numbered lists (nested by level, in the
  // level's number format), tables, bold/italic/underline/strike-through/
  // super-/subscript, links through the relationships part and to
  // bookmarks, equations as linear text, note references with the notes
  // listed at the end. Pictures are <img> elements whose src is the
  // picture's path inside the package, for the sanitiser to resolve.
  std::string html;
};

// Throws std::runtime_error with the reason when the document part cannot
// be read, or when the result would pass `max_output_bytes`.
DocxContent convert_docx(const DocxPackage& package, size_t max_output_bytes = kMaxDocxOutputBytes);

}  // namespace pelio::text
