#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "epub/epub_book.hpp"

namespace pelio::epub {

struct Chapter {
  std::string title;
  std::string text;
  std::string href;  // archive path of the content document; empty when unknown
  size_t pos = 0;    // UTF-16 offset of the text in the book's full text
};

struct BookText {
  std::string full_text;
  std::vector<Chapter> chapters;
};

// Content-document path (no fragment, no leading "/") -> label of the
// contents entry that points to it; later entries win.
using LabelMap = std::map<std::string, std::string, std::less<>>;
LabelMap build_label_map(const std::vector<TocEntry>& toc);

// Called after each spine item with (items done, items in all).
using ExtractionProgress = std::function<void(size_t done, size_t total)>;

// The book's text, one spine item after the other: an item adds its body
// text when that is longer than 80 characters (a title page adds nothing)
// and is a chapter when longer than 100; chapter titles come from the
// contents list, then from the item's id or file name, then "Section N".
// An item that is not a document (an image, audio, data …) gives the text of
// its manifest fallback document, or none; it is never read as text. Items
// that are missing, oversized or unreadable are skipped.
BookText extract_book_text(const EpubBook& book, const ExtractionProgress& progress = {});

}  // namespace pelio::epub
