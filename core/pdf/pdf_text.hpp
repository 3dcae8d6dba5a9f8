#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pdf/page_cookie.hpp"
#include "pdf/pdf_document.hpp"

namespace pelio::pdf {

struct ChapterText {
  std::string title;
  std::string text;
};

struct PdfText {
  std::string full_text;                   // UTF-8
  std::vector<std::size_t> page_offsets;   // where each page's text starts, in UTF-16 code units
  std::vector<ChapterText> chapters;       // "Pages a–b" runs
};

// Called after each page with the number of pages done so far; calls come
// one at a time, `done` rising by one each time, from any worker thread.
using TextProgress = std::function<void(int done, int total)>;

// Builds the whole text from the pages' plain texts (nullopt for a page
// that could not be read: it adds no text, its offset is still recorded).
// Each page's text ends with exactly one line break.
PdfText assemble_text(const std::vector<std::optional<std::string>>& pages);

// Extracts the plain text of every page (annotations and form fields it
// draws included, nothing outside the crop box) on up to `workers` threads,
// each with its own context and its own MuPDF document over the same bytes,
// so the document itself stays free for drawing meanwhile. Pages that fail
// or take longer than `page_limit` are logged and left empty. Throws when
// the document is closed meanwhile.
PdfText extract_text(PdfDocument& doc, const TextProgress& progress, int workers = 2,
                     std::chrono::milliseconds page_limit = kPageTimeLimit);

}  // namespace pelio::pdf
