// A comic archive of any kind (ZIP, RAR, 7-Zip): the kind told by its first
// bytes, the entry list through libzip or libarchive, page order and the
// reading of every page.
#include "comic/comic_archive.hpp"
#include "comic/comic_pages.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelio::archive::ArchiveLimits limits;
  limits.max_entries = 1000;
  limits.max_entry_size = 4u << 20;
  limits.max_total_size = 16u << 20;
  try {
    const auto archive = pelio::comic::open_comic_archive(
        pelio::shell::make_memory_blob(std::string(pelio::fuzz::as_text(data, size))), limits);
    const std::vector<std::string> names = archive->names();
    const std::vector<std::string> pages = pelio::comic::page_order(names);
    if (pages.size() > names.size()) pelio::fuzz::fail("more pages than entries");
    for (const std::string& page : pages) {
      try {
        const std::string bytes = archive->read(page);
        if (bytes.size() > limits.max_entry_size) pelio::fuzz::fail("a page past the entry size limit", page);
      } catch (const pelio::archive::ArchiveError&) {
      }
    }
  } catch (const pelio::archive::ArchiveError&) {
    // Not an archive of these kinds.
  }
  return 0;
}
