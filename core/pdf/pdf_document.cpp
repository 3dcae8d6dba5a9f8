/*
 * Opens PDFs from memory and reports their title and page bounds. Opening takes fixed steps: parse
 * the bytes, unlock, settle the page tree and then, for a PdfDocument, count the pages. MuPDF
 * failures in these steps are logged in detail and rethrown as a PdfOpenError with a short text
 * for the user. The title and bounds queries run inside with_document, so they hold the document's
 * mutex and use the calling thread's context.
 */
#include "pdf/pdf_document.hpp"

#include <mupdf/pdf.h>

#include <string.h>

#include <algorithm>

#include "pdf/mupdf_call.hpp"
#include "pdf/pdf_log.hpp"
#include "pdf/pdf_page_tree.hpp"
#include "util/utf.hpp"

namespace pelio::pdf {
namespace {

DocumentHandle open_from_stream(fz_context* ctx, const shell::Blob& blob) {
  const auto bytes = blob.bytes();
  fz_stream* raw_stream = nullptr;
  mupdf_call(ctx, [&]() noexcept {
    raw_stream = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  });
  // Drops only our own reference when the function ends; the document keeps the stream it reads
  // from.
  StreamHandle stream(ctx, raw_stream);
  fz_document* doc = nullptr;
  try {
    mupdf_call(ctx, [&]() noexcept { doc = fz_open_document_with_stream(ctx, "application/pdf", stream.get()); });
  } catch (const MupdfError& error) {
    // MuPDF's wording is for developers: it goes to the log, not to the reader.
    log_message(LogLevel::Error, std::string("opening a PDF failed: ") + error.what());
    throw PdfOpenError("Not a readable PDF file");
  }
  return DocumentHandle(doc);
}

// Only the attachments are encrypted when strings and streams use the
// Identity crypt filter (the default for a filter that is not named).
bool content_unencrypted(fz_context* ctx, fz_document* doc) {
  bool identity = false;
  mupdf_call(ctx, [&]() noexcept {
    pdf_document* pdf = pdf_document_from_fz_document(ctx, doc);
    pdf_obj* encrypt = pdf ? pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Encrypt)) : nullptr;
    // Crypt filters exist only from V 4 on; below that, or with no Encrypt dictionary, the answer
    // stays false. V 4 with StmF Identity and no StrF gives true; a StmF naming another filter
    // gives false.
    if (!pdf_is_dict(ctx, encrypt) || pdf_dict_get_int(ctx, encrypt, PDF_NAME(V)) < 4) return;
    pdf_obj* streams = pdf_dict_get(ctx, encrypt, PDF_NAME(StmF));
    pdf_obj* strings = pdf_dict_get(ctx, encrypt, PDF_NAME(StrF));
    identity = (!streams || pdf_name_eq(ctx, streams, PDF_NAME(Identity))) &&
               (!strings || pdf_name_eq(ctx, strings, PDF_NAME(Identity)));
  });
  return identity;
}

// Takes a std::string because MuPDF wants a null-terminated password, which a string_view does not
// promise.
bool authenticate(fz_context* ctx, fz_document* doc, const std::string& password) {
  int ok = 0;
  mupdf_call(ctx, [&]() noexcept { ok = fz_authenticate_password(ctx, doc, password.c_str()); });
  return ok != 0;
}

void unlock(fz_context* ctx, fz_document* doc, std::string_view password) {
  int needs_password = 0;
  mupdf_call(ctx, [&]() noexcept { needs_password = fz_needs_password(ctx, doc); });
  // A file that has only an owner password opens here with the empty one, so the reader is not
  // asked.
  if (!needs_password || authenticate(ctx, doc, "") || content_unencrypted(ctx, doc)) return;
  if (password.empty()) throw PdfPasswordError(false);
  std::string copy(password);
  const bool ok = authenticate(ctx, doc, copy);
  // Wiped before the throw below, with a call the compiler may not remove as a dead store.
  explicit_bzero(copy.data(), copy.size());
  if (!ok) throw PdfPasswordError(true);
}

// Settles the page tree so that every page it really holds can be loaded
// (see settle_page_tree): one wrong count or loop does not lose the file.
void settle_pages(fz_context* ctx, fz_document* doc) {
  try {
    // The PdfOpenError thrown here is not a MupdfError, so it passes the handler below unchanged.
    if (settle_page_tree(ctx, pdf_document_from_fz_document(ctx, doc)) == 0) throw PdfOpenError("The file holds no PDF pages");
  } catch (const MupdfError& error) {
    log_message(LogLevel::Error, std::string("reading the PDF's page tree failed: ") + error.what());
    throw PdfOpenError("Cannot read the PDF's pages");
  }
}

int count_pages(fz_context* ctx, fz_document* doc) {
  int count = 0;
  try {
    mupdf_call(ctx, [&]() noexcept { count = fz_count_pages(ctx, doc); });
  } catch (const MupdfError& error) {
    log_message(LogLevel::Error, std::string("counting the PDF's pages failed: ") + error.what());
    throw PdfOpenError("Cannot read the PDF's pages");
  }
  return count;
}

PageBox to_box(fz_rect rect) { return {rect.x0, rect.y0, rect.x1, rect.y1}; }


}  // namespace

DocumentHandle open_pdf_bytes(fz_context* ctx, const shell::Blob& blob, std::string_view password) {
  if (blob.size() == 0) throw PdfOpenError("The file is empty");
  DocumentHandle doc = open_from_stream(ctx, blob);
  try {
    // Has to come before settle_pages, since the page tree may lie in encrypted object streams. A
    // PdfPasswordError is not caught here and reaches the caller, who can ask for a password.
    unlock(ctx, doc.get(), password);
  } catch (const MupdfError& error) {
    log_message(LogLevel::Error, std::string("unlocking a PDF failed: ") + error.what());
    throw PdfOpenError("Not a readable PDF file");
  }
  settle_pages(ctx, doc.get());
  return doc;
}

std::shared_ptr<PdfDocument> PdfDocument::open(shell::BlobPtr blob, std::string_view password) {
  if (!blob) throw PdfOpenError("No file to open");
  fz_context* ctx = thread_context();
  DocumentHandle doc = open_pdf_bytes(ctx, *blob, password);
  const int pages = count_pages(ctx, doc.get());
  if (pages <= 0) throw PdfOpenError("The file holds no PDF pages");
  // The document reads the blob's bytes in place, so both go into the same PdfDocument.
  return std::make_shared<PdfDocument>(std::move(blob), std::move(doc), pages, password);
}

PdfDocument::PdfDocument(shell::BlobPtr blob, DocumentHandle doc, int page_count, std::string_view password)
    : blob_(std::move(blob)), doc_(std::move(doc)), page_count_(page_count), password_(password) {}

PdfDocument::~PdfDocument() { explicit_bzero(password_.data(), password_.size()); }

std::string PdfDocument::title() {
  return with_document([](fz_context* ctx, fz_document* doc) -> std::string {
    static const char* key = "info:Title";
    try {
      int size = 0;
      // The first call only measures: a missing title gives -1 and an empty one 1, as the
      // terminator is counted. For "Plan" the size is 5; the second call fills five bytes and the
      // resize cuts the value back to 4.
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
      // Caught page by page, so one broken page gets a default box and the others keep their own
      // at the right index.
      try {
        mupdf_call(ctx, [&]() noexcept {
          pdf_page_obj_transform(ctx, pdf_lookup_page_obj(ctx, pdf, i), &mediabox, &ctm);
        });
        // The transform applies the page's rotation: 612 x 792 turned by 90 degrees becomes 792 x
        // 612.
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
    // Local to the callback, so the page is dropped while the document's mutex is still held.
    PageHandle page(ctx, raw);
    fz_rect bounds{};
    mupdf_call(ctx, [&]() noexcept { bounds = fz_bound_page(ctx, page.get()); });
    return to_box(bounds);
  });
}

void check_page_index(const PdfDocument& doc, int index) {
  // The index counts from 0 but the message from 1: index 5 in a file of 5 pages reads "No page
  // 6".
  if (index < 0 || index >= doc.page_count())
    throw std::out_of_range("No page " + std::to_string(index + 1) + " in this PDF (it has " +
                            std::to_string(doc.page_count()) + " pages)");
}

}  // namespace pelio::pdf
