#pragma once
#include <string>

#include "text/docx_package.hpp"

namespace pelio::text {

struct DocxContent {
  // Raw text: every paragraph's text followed by two line breaks; tabs are
  // kept, line breaks inside a paragraph become one line break.
  std::string text;
  // HTML of the body (before sanitising): headings h1-h6 from paragraph
  // styles, paragraphs, bulleted and numbered lists (nested by level),
  // tables, bold/italic/underline/strike-through/super-/subscript, links
  // through the relationships part, images inline as data: URLs.
  std::string html;
};

// Throws std::runtime_error with the reason when the document part cannot
// be read.
DocxContent convert_docx(const DocxPackage& package);

}  // namespace pelio::text
