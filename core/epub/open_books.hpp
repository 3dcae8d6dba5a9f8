#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "epub/epub_book.hpp"
#include "epub/epub_text.hpp"

namespace pelio::epub {

// A book opened through the bridge, with its text extracted at most once.
class OpenBook {
 public:
  explicit OpenBook(std::unique_ptr<EpubBook> book) : book_(std::move(book)) {}
  const EpubBook& book() const { return *book_; }
  // Extracts on the first call (reporting progress); later calls return the same text.
  const BookText& text(const ExtractionProgress& progress = {});

 private:
  std::unique_ptr<EpubBook> book_;
  std::mutex text_mutex_;
  std::optional<BookText> text_;
};

// The books open at the moment, by an id that is never reused (so URLs of a
// closed book can never reach a later one, even from a cache).
class OpenBooks {
 public:
  // The new id and the book, which stays usable even if closed at once.
  std::pair<std::string, std::shared_ptr<OpenBook>> add(std::unique_ptr<EpubBook> book);
  std::shared_ptr<OpenBook> find(const std::string& id) const;  // nullptr when absent
  bool remove(const std::string& id);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<OpenBook>> books_;
};

}  // namespace pelio::epub
