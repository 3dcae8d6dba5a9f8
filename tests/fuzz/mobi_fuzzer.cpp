// A MOBI / AZW / AZW3 book: the PalmDB record table, record 0's headers and
// EXTH, PalmDOC decompression, the text's encoding and its markup, and KF8
// books through libmobi.
#include "fuzz_input.hpp"
#include "mobi/mobi_book.hpp"
#include "mobi/palm_database.hpp"
#include "util/utf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const pelio::mobi::MobiBook book = pelio::mobi::load_mobi(pelio::fuzz::as_text(data, size));
    if (book.text.empty()) pelio::fuzz::fail("a book was read without text");
    if (book.text.size() > 4 * pelio::mobi::kMaxBookTextBytes) pelio::fuzz::fail("text far past the cap");
    // The text crosses the bridge as JSON, which must be UTF-8.
    const std::string title = book.title.value_or(""), author = book.author.value_or("");
    for (const std::string* field : {&book.text, &title, &author}) {
      if (!pelio::util::is_valid_utf8(*field)) pelio::fuzz::fail("text that is not UTF-8");
    }
  } catch (const pelio::mobi::MobiError&) {
    // Not a readable book.
  }
  return 0;
}
