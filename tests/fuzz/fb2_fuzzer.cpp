// A FictionBook: its declared encoding, the XML, the bodies' text, the
// description's metadata and the base64 cover.
#include "fb2/fb2_book.hpp"
#include "fuzz_input.hpp"
#include "util/utf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const pelio::fb2::Fb2Book book = pelio::fb2::load_fb2(pelio::fuzz::as_text(data, size));
    if (pelio::util::sanitize_utf8(book.text) != book.text) pelio::fuzz::fail("text that is not UTF-8", book.text);
    for (const auto& field : {book.title, book.author}) {
      if (field && pelio::util::sanitize_utf8(*field) != *field) pelio::fuzz::fail("metadata that is not UTF-8", *field);
    }
  } catch (const pelio::fb2::Fb2Error&) {
    // Not a readable book.
  }
  return 0;
}
