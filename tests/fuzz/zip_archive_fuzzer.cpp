// The ZIP reader under every book format: directory, names, inflating.
#include "archive/zip_archive.hpp"
#include "fuzz_input.hpp"

// Opens the input under small limits (1000 entries, 4 MiB each, 16 MiB in total) to keep runs
// quick, then reads and looks up each entry. The inner catch lets one unreadable entry pass, so it
// is still looked up and the rest are still tried.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelio::archive::ArchiveLimits limits;
  limits.max_entries = 1000;
  limits.max_entry_size = 4u << 20;
  limits.max_total_size = 16u << 20;
  try {
    const auto archive = pelio::archive::ZipArchive::from_bytes(std::string(pelio::fuzz::as_text(data, size)), limits);
    for (const auto& entry : archive->entries()) {
      try {
        const std::string bytes = archive->read(entry);
        if (bytes.size() > entry.size) pelio::fuzz::fail("read more than the entry's declared size", entry.name);
      } catch (const pelio::archive::ArchiveError&) {
      }
      if (archive->find(entry.name) == nullptr) pelio::fuzz::fail("a listed entry cannot be found", entry.name);
    }
  } catch (const pelio::archive::ArchiveError&) {
  }
  return 0;
}
