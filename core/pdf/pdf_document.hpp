#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/mupdf_handles.hpp"
#include "shell/blob_store.hpp"

namespace pelio::pdf {

// A PDF that cannot be opened; the message is a reason fit for the user
// (it never holds a path: documents are read from memory).
class PdfOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The PDF's content is encrypted and the password given (none, or a wrong
// one) does not unlock it.
class PdfPasswordError : public PdfOpenError {
 public:
  explicit PdfPasswordError(bool wrong_password)
      : PdfOpenError(wrong_password ? "The password is not correct" : "The PDF is password-protected"),
        wrong_password_(wrong_password) {}
  bool wrong_password() const { return wrong_password_; }

 private:
  bool wrong_password_;
};

// Page bounds in points, as MuPDF reports them (rotation applied).
struct PageBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
};

// Opens the PDF held in `blob` with the calling thread's context and unlocks
// it: with the empty password first, then with `password`. A file whose
// strings and streams are not encrypted (only its attachments are) opens
// without one. A damaged page tree is settled (see settle_page_tree), so
// every page the file holds can be loaded. The blob's bytes are read in place: the caller keeps the
// blob alive as long as the document. Throws PdfOpenError, PdfPasswordError.
DocumentHandle open_pdf_bytes(fz_context* ctx, const shell::Blob& blob, std::string_view password = {});

// An open PDF. MuPDF documents are not thread-safe, so every use goes
// through `with_document`, which holds the document's mutex; any thread may
// do so, with its own context.
class PdfDocument {
 public:
  // Throws PdfOpenError (empty file, not a PDF, no pages) or PdfPasswordError.
  static std::shared_ptr<PdfDocument> open(shell::BlobPtr blob, std::string_view password = {});

  PdfDocument(shell::BlobPtr blob, DocumentHandle doc, int page_count, std::string_view password = {});
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;
  ~PdfDocument();

  const shell::BlobPtr& blob() const { return blob_; }
  // Opens another MuPDF document over the same bytes, unlocked the same way,
  // for work on another thread.
  DocumentHandle open_copy(fz_context* ctx) const { return open_pdf_bytes(ctx, *blob_, password_); }
  int page_count() const { return page_count_; }

  // Runs fn(ctx, doc) with this thread's context while holding the document.
  template <class Fn>
  auto with_document(Fn&& fn) {
    std::lock_guard lock(mutex_);
    return fn(thread_context(), doc_.get());
  }

  // The "info:Title" metadata, "" when it has none or cannot be read.
  std::string title();
  // Bounds of every page, read from the page objects without loading pages.
  std::vector<PageBox> page_boxes();
  // Bounds of one loaded page (0-based). Throws on an invalid index.
  PageBox page_box(int index);

  // Marks the document closed so that long work on it can stop early.
  void mark_closed() { closed_ = true; }
  const std::atomic<bool>& closed() const { return closed_; }

 private:
  // Declared before the document so the bytes outlive it.
  shell::BlobPtr blob_;
  std::mutex mutex_;
  DocumentHandle doc_;
  int page_count_;
  // Kept in memory only, for open_copy, and wiped when the document goes.
  std::string password_;
  std::atomic<bool> closed_{false};
};

// Checks a 0-based page index; throws std::out_of_range with a readable message.
void check_page_index(const PdfDocument& doc, int index);

}  // namespace pelio::pdf
