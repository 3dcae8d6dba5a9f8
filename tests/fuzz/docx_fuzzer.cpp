// A Word file: package, relationships, styles, numbering and conversion.
#include <stdexcept>

#include "fuzz_input.hpp"
#include "text/docx_converter.hpp"
#include "text/docx_package.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const pelio::text::DocxPackage package(
        pelio::shell::make_memory_blob(std::string(pelio::fuzz::as_text(data, size))));
    (void)pelio::text::convert_docx(package);
  } catch (const std::runtime_error&) {
    // Not a readable Word document.
  }
  return 0;
}
