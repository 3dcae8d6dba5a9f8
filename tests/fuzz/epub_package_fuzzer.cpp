// The package document, container file and contents lists of an EPUB.
#include "epub/epub_navigation.hpp"
#include "epub/epub_package.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto xml = pelio::fuzz::as_text(data, size);
  (void)pelio::epub::package_path_from_container(xml);
  try {
    (void)pelio::epub::parse_package_document(xml, "OEBPS/content.opf");
  } catch (const pelio::epub::EpubError&) {
  }
  (void)pelio::epub::parse_navigation_document(xml, "OEBPS/nav.xhtml");
  (void)pelio::epub::parse_ncx(xml, "toc.ncx");
  return 0;
}
