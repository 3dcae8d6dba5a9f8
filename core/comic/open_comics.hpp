#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "comic/comic_archive.hpp"

namespace pelio::comic {

// An open comic: its archive and its pages in reading order.
struct OpenComic {
  std::unique_ptr<ComicArchive> archive;
  std::vector<std::string> pages;

  // Page n (1-based); throws std::out_of_range outside 1..pages.size().
  std::string read_page(size_t n) const;
};

// The comics open at the moment, by ids never reused, so a late request for
// a closed comic's page can never reach a later one.
class OpenComics {
 public:
  std::string add(std::shared_ptr<const OpenComic> comic);
  std::shared_ptr<const OpenComic> find(const std::string& id) const;  // nullptr when absent
  bool remove(const std::string& id);

 private:
  mutable std::mutex mutex_;
  unsigned long long next_id_ = 1;
  std::map<std::string, std::shared_ptr<const OpenComic>> comics_;
};

}  // namespace pelio::comic
