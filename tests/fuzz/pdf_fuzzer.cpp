// A PDF through MuPDF: opening (with the password checks), the title, the
// page boxes, and the first page's text under the page time limit.
#include "fuzz_input.hpp"
#include "pdf/mupdf_call.hpp"
#include "pdf/page_cookie.hpp"
#include "pdf/page_run.hpp"
#include "pdf/pdf_document.hpp"

namespace {

void first_page_text(pelio::pdf::PdfDocument& doc) {
  using namespace pelio::pdf;
  doc.with_document([](fz_context* ctx, fz_document* raw) {
    fz_page* raw_page = nullptr;
    mupdf_call(ctx, [&]() noexcept { raw_page = fz_load_page(ctx, raw, 0); });
    PageHandle page(ctx, raw_page);
    PageCookie cookie(kPageTimeLimit);
    StextPageHandle text = cookie.run("Reading the page's text", [&] { return page_stext(ctx, page.get(), 0, cookie.get()); });
    fz_buffer* raw_buffer = nullptr;
    mupdf_call(ctx, [&]() noexcept { raw_buffer = fz_new_buffer_from_stext_page(ctx, text.get()); });
    BufferHandle buffer(ctx, raw_buffer);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto doc = pelio::pdf::PdfDocument::open(pelio::shell::make_memory_blob(std::string(pelio::fuzz::as_text(data, size))));
    if (doc->page_count() <= 0) pelio::fuzz::fail("a document opened without pages");
    (void)doc->title();
    if (doc->page_boxes().size() != size_t(doc->page_count())) pelio::fuzz::fail("page boxes do not match the pages");
    first_page_text(*doc);
  } catch (const std::runtime_error&) {
    // Not a readable PDF, or a page MuPDF gave up on.
  }
  return 0;
}
