#include "pdf/pdf_document.hpp"

#include <mupdf/pdf.h>

#include "pdf/mupdf_call.hpp"
#include "util/utf.hpp"

namespace pelio::pdf {
namespace {

DocumentHandle open_from_stream(fz_context* ctx, const shell::Blob& blob) {
  const auto bytes = blob.bytes();
  fz_stream* raw_stream = nullptr;
  mupdf_call(ctx, [&]() noexcept {
    raw_stream = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  });
  StreamHandle stream(ctx, raw_stream);
  fz_document* doc = nullptr;
  try {
    mupdf_call(ctx, [&]() noexcept { doc = fz_open_document_with_stream(ctx, "application/pdf", stream.get()); });
  } catch (const MupdfError& error) {
    throw PdfOpenError(std::string("Not a readable PDF file (") + error.what() + ")");
  }
  return DocumentHandle(doc);
}

int count_pages(fz_context* ctx, fz_document* doc) {
  int count = 0;
  try {
    mupdf_call(ctx, [&]() noexcept { count = fz_count_pages(ctx, doc); });
  } catch (const MupdfError& error) {
    throw PdfOpenError(std::string("Cannot read the PDF's pages (") + error.what() + ")");
  }
  return count;
}

PageBox to_box(fz_rect rect) { return {rect.x0, rect.y0, rect.x1, rect.y1}; }


}  // namespace

DocumentHandle open_pdf_bytes(fz_context* ctx, const shell::Blob& blob) {
  if (blob.size() == 0) throw PdfOpenError("The file is empty");
  DocumentHandle doc = open_from_stream(ctx, blob);
  int needs_password = 0;
  mupdf_call(ctx, [&]() noexcept { needs_password = fz_needs_password(ctx, doc.get()); });
  if (needs_password) throw PdfOpenError("The PDF is password-protected");
  return doc;
}

std::shared_ptr<PdfDocument> PdfDocument::open(shell::BlobPtr blob) {
  if (!blob) throw PdfOpenError("No file to open");
  fz_context* ctx = thread_context();
  DocumentHandle doc = open_pdf_bytes(ctx, *blob);
  const int pages = count_pages(ctx, doc.get());
  if (pages <= 0) throw PdfOpenError("The file holds no PDF pages");
  return std::make_shared<PdfDocument>(std::move(blob), std::move(doc), pages);
}

PdfDocument::PdfDocument(shell::BlobPtr blob, DocumentHandle doc, int page_count)
    : blob_(std::move(blob)), doc_(std::move(doc)), page_count_(page_count) {}

std::string PdfDocument::title() {
  return with_document([](fz_context* ctx, fz_document* doc) -> std::string {
    static const char* key = "info:Title";
    try {
      int size = 0;
      mupdf_call(ctx, [&]() noexcept { size = fz_lookup_metadata(ctx, doc, key, nullptr, 0); });
      if (size <= 1) return {};
      std::string value(static_cast<size_t>(size), '\0');
      mupdf_call(ctx, [&]() noexcept { fz_lookup_metadata(ctx, doc, key, value.data(), size); });
      value.resize(value.find('\0') == std::string::npos ? value.size() : value.find('\0'));
      return util::sanitize_utf8(value);
    } catch (const MupdfError&) {
      return {};
    }
  });
}

std::vector<PageBox> PdfDocument::page_boxes() {
  return with_document([this](fz_context* ctx, fz_document* doc) {
    // Never null: documents are only ever opened as "application/pdf".
    pdf_document* pdf = pdf_document_from_fz_document(ctx, doc);
    // MuPDF's page-number map (pdf_load_page_tree) would make these look-ups
    // cheaper, but in 1.21 it leaks the map; a tree walk per page is fine here.
    std::vector<PageBox> boxes(static_cast<size_t>(page_count_));
    for (int i = 0; i < page_count_; ++i) {
      fz_rect mediabox{};
      fz_matrix ctm = fz_identity;
      try {
        mupdf_call(ctx, [&]() noexcept {
          pdf_page_obj_transform(ctx, pdf_lookup_page_obj(ctx, pdf, i), &mediabox, &ctm);
        });
        boxes[i] = to_box(fz_transform_rect(mediabox, ctm));
      } catch (const MupdfError&) {
        boxes[i] = PageBox{0, 0, 612, 792};  // MuPDF's own default for a page without a box
      }
    }
    return boxes;
  });
}

PageBox PdfDocument::page_box(int index) {
  check_page_index(*this, index);
  return with_document([index](fz_context* ctx, fz_document* doc) {
    fz_page* raw = nullptr;
    mupdf_call(ctx, [&]() noexcept { raw = fz_load_page(ctx, doc, index); });
    PageHandle page(ctx, raw);
    fz_rect bounds{};
    mupdf_call(ctx, [&]() noexcept { bounds = fz_bound_page(ctx, page.get()); });
    return to_box(bounds);
  });
}

void check_page_index(const PdfDocument& doc, int index) {
  if (index < 0 || index >= doc.page_count())
    throw std::out_of_range("No page " + std::to_string(index + 1) + " in this PDF (it has " +
                            std::to_string(doc.page_count()) + " pages)");
}

}  // namespace pelio::pdf
