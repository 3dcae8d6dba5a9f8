/*
 * Keeps opened books under random ids and extracts each book's text lazily. The registry lock
 * guards only the id map, while each book has its own lock for its text, so a long extraction does
 * not block lookups. Shared pointers keep a removed book alive for whoever still holds it.
 */
#include "epub/open_books.hpp"

#include <random>

namespace pelio::epub {
namespace {

std::string random_id() {
  // One generator per thread, so drawing needs no lock.
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  // Two 64-bit draws of 16 hex digits each make a 32-character id.
  for (int half = 0; half < 2; ++half) {
    uint64_t bits = generator();
    for (int i = 0; i < 16; ++i, bits >>= 4) id += kHex[bits & 0xF];
  }
  return id;
}

}  // namespace

const BookText& OpenBook::text(const ExtractionProgress& progress) {
  std::lock_guard lock(text_mutex_);
  // The lock is held during extraction, so a second caller waits and then gets the finished text.
  // If extraction throws, text_ stays empty and the next call tries again.
  if (!text_) text_ = extract_book_text(*book_, progress);
  return *text_;
}

std::pair<std::string, std::shared_ptr<OpenBook>> OpenBooks::add(std::unique_ptr<EpubBook> book) {
  auto open = std::make_shared<OpenBook>(std::move(book));
  std::lock_guard lock(mutex_);
  std::string id;
  do {
    id = random_id();
  } while (books_.contains(id));
  books_.emplace(id, open);
  return {id, open};
}

std::shared_ptr<OpenBook> OpenBooks::find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  const auto it = books_.find(id);
  return it == books_.end() ? nullptr : it->second;
}

bool OpenBooks::remove(const std::string& id) {
  std::lock_guard lock(mutex_);
  return books_.erase(id) > 0;
}

}  // namespace pelio::epub
