// A whole EPUB file: archive, package document, contents list, and the text
// of every content document in reading order.
#include <stdexcept>

#include "epub/content_text.hpp"
#include "epub/epub_book.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    // Small caps keep one input from spending the run inflating.
    pelio::archive::ArchiveLimits limits;
    limits.max_entry_size = 4u << 20;
    limits.max_total_size = 16u << 20;
    const pelio::epub::EpubBook book(pelio::shell::make_memory_blob(std::string(pelio::fuzz::as_text(data, size))),
                                     limits);
    for (const auto& item : book.spine()) {
      try {
        (void)pelio::epub::body_text(book.read_entry(item.path), pelio::epub::MarkupKind::Xml);
      } catch (const pelio::archive::ArchiveError&) {
      }
    }
  } catch (const std::runtime_error&) {
    // EpubError and ArchiveError: a file that is not a readable book.
  }
  return 0;
}
