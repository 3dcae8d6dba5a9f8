/*
 * Keeps the open comics in a map behind one mutex and reads their pages by number. Lookups hand
 * out shared pointers, so a comic removed during a read lives until its last holder lets go.
 */
#include "comic/open_comics.hpp"

#include <stdexcept>

namespace pelio::comic {

std::string OpenComic::read_page(size_t n) const {
  if (n < 1 || n > pages.size()) throw std::out_of_range("no such page");
  return archive->read(pages[n - 1]);
}

std::string OpenComics::add(std::shared_ptr<const OpenComic> comic) {
  const std::lock_guard lock(mutex_);
  // Taken under the same lock as the insertion, so two threads cannot get the same id.
  std::string id = "comic" + std::to_string(next_id_++);
  comics_.emplace(id, std::move(comic));
  return id;
}

std::shared_ptr<const OpenComic> OpenComics::find(const std::string& id) const {
  const std::lock_guard lock(mutex_);
  const auto found = comics_.find(id);
  return found == comics_.end() ? nullptr : found->second;
}

bool OpenComics::remove(const std::string& id) {
  const std::lock_guard lock(mutex_);
  return comics_.erase(id) > 0;
}

}  // namespace pelio::comic
