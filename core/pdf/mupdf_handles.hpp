#pragma once
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <utility>

#include "pdf/mupdf_engine.hpp"

namespace pelio::pdf {

// Owns one reference to a MuPDF object and drops it with the context it was
// made with. For objects made and released within one operation on one
// thread (pages, pixmaps, buffers, structured text, outlines, streams).
template <class T, void (*Drop)(fz_context*, T*)>
class Handle {
 public:
  Handle() = default;
  Handle(fz_context* ctx, T* object) : ctx_(ctx), object_(object) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept
      : ctx_(other.ctx_), object_(std::exchange(other.object_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      ctx_ = other.ctx_;
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ~Handle() { reset(); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (object_) Drop(ctx_, std::exchange(object_, nullptr));
  }

 private:
  fz_context* ctx_ = nullptr;
  T* object_ = nullptr;
};

using PageHandle = Handle<fz_page, fz_drop_page>;
using PixmapHandle = Handle<fz_pixmap, fz_drop_pixmap>;
using BufferHandle = Handle<fz_buffer, fz_drop_buffer>;
using StextPageHandle = Handle<fz_stext_page, fz_drop_stext_page>;
using OutlineHandle = Handle<fz_outline, fz_drop_outline>;
using StreamHandle = Handle<fz_stream, fz_drop_stream>;
using OutputHandle = Handle<fz_output, fz_drop_output>;
using PdfWriterHandle = Handle<pdf_document, pdf_drop_document>;
using PdfObjHandle = Handle<pdf_obj, pdf_drop_obj>;
using DeviceHandle = Handle<fz_device, fz_drop_device>;

// A document may be opened on one thread and used, and released, on others
// (one at a time), so it is dropped with the releasing thread's context.
class DocumentHandle {
 public:
  DocumentHandle() = default;
  explicit DocumentHandle(fz_document* doc) : doc_(doc) {}
  DocumentHandle(const DocumentHandle&) = delete;
  DocumentHandle& operator=(const DocumentHandle&) = delete;
  DocumentHandle(DocumentHandle&& other) noexcept : doc_(std::exchange(other.doc_, nullptr)) {}
  DocumentHandle& operator=(DocumentHandle&& other) noexcept {
    if (this != &other) {
      reset();
      doc_ = std::exchange(other.doc_, nullptr);
    }
    return *this;
  }
  ~DocumentHandle() { reset(); }

  fz_document* get() const { return doc_; }
  void reset() {
    if (doc_) fz_drop_document(thread_context(), std::exchange(doc_, nullptr));
  }

 private:
  fz_document* doc_ = nullptr;
};

}  // namespace pelio::pdf
