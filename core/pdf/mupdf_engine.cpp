/*
 * Gives each thread its own MuPDF context, cloned on first use from a single base context. The
 * base sets up the allocator, the locks and the document handlers that the clones share.
 * Allocations are counted through the page memory hooks, MuPDF's messages go to the log, and its
 * errors are copied out and rethrown as MupdfError.
 */
#include "pdf/mupdf_engine.hpp"

#include <malloc.h>
#include <mupdf/fitz.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "pdf/mupdf_call.hpp"
#include "pdf/page_cookie.hpp"
#include "pdf/pdf_log.hpp"
#include "util/heap_policy.hpp"

namespace pelio::pdf {
namespace detail {

void record_caught(fz_context* ctx, CaughtError& caught) noexcept {
  caught.code = fz_caught(ctx);
  const char* message = fz_caught_message(ctx);
  // At most 255 bytes are copied. The last byte keeps the zero it was initialised with, so a
  // longer message is cut but still terminated.
  std::strncpy(caught.message, message ? message : "", sizeof caught.message - 1);
}

void throw_caught(const CaughtError& caught) {
  throw MupdfError(caught.code, caught.message[0] ? caught.message : "unknown MuPDF error");
}

}  // namespace detail

namespace {

void on_warning(void*, const char* message) { log_message(LogLevel::Warning, message ? message : ""); }
void on_error(void*, const char* message) { log_message(LogLevel::Error, message ? message : ""); }

// The system allocator, except for a thread whose page work was stopped or
// would break its memory budget; blocks are counted at their real size.
void* guarded_malloc(void*, size_t size) {
  if (!page_may_allocate(size)) return nullptr;
  void* block = std::malloc(size);
  if (block) page_allocated(malloc_usable_size(block));
  return block;
}
void* guarded_realloc(void*, void* old, size_t size) {
  const size_t old_size = old ? malloc_usable_size(old) : 0;
  // Only growth is asked for: taking a block of 1000 usable bytes to 1500 asks for 500, and a
  // shrink asks for 0.
  if (!page_may_allocate(size > old_size ? size - old_size : 0)) return nullptr;
  void* block = std::realloc(old, size);
  // A failed realloc leaves the old block valid and still counted, so the counts change only on
  // success.
  if (block) {
    page_freed(old_size);
    page_allocated(malloc_usable_size(block));
  }
  return block;
}
void guarded_free(void*, void* block) {
  // The size must be read before the block is freed; it is the same measure that was added on
  // allocation.
  if (block) page_freed(malloc_usable_size(block));
  std::free(block);
}

void route_messages(fz_context* ctx) {
  fz_set_warning_callback(ctx, on_warning, nullptr);
  fz_set_error_callback(ctx, on_error, nullptr);
}


// The process-wide base context. Its mutexes must outlive every clone, so
// clones keep it alive through a shared_ptr.
class BaseContext {
 public:
  BaseContext() {
    keep_log_alive();
    // MuPDF frees megabytes of small objects after every page.
    util::keep_freed_heap_memory();
    // MuPDF hands this pointer back as user in lock and unlock, so the object must stay at its
    // address.
    fz_locks_context locks{this, &BaseContext::lock, &BaseContext::unlock};
    static fz_alloc_context allocator{nullptr, guarded_malloc, guarded_realloc, guarded_free};
    ctx_ = fz_new_context(&allocator, &locks, FZ_STORE_DEFAULT);
    if (!ctx_) throw std::runtime_error("Cannot start MuPDF");
    route_messages(ctx_);
    try {
      mupdf_call(ctx_, [this]() noexcept { fz_register_document_handlers(ctx_); });
    } catch (...) {
      // The destructor does not run when a constructor throws, so the context is dropped here.
      fz_drop_context(ctx_);
      throw;
    }
  }
  BaseContext(const BaseContext&) = delete;
  BaseContext& operator=(const BaseContext&) = delete;
  ~BaseContext() { fz_drop_context(ctx_); }

  fz_context* clone() const {
    fz_context* copy = fz_clone_context(ctx_);
    if (!copy) throw std::runtime_error("Cannot start MuPDF for this thread");
    route_messages(copy);
    return copy;
  }

 private:
  static void lock(void* user, int index) { static_cast<BaseContext*>(user)->mutexes_[index].lock(); }
  static void unlock(void* user, int index) { static_cast<BaseContext*>(user)->mutexes_[index].unlock(); }

  std::array<std::mutex, FZ_LOCK_MAX> mutexes_;
  fz_context* ctx_ = nullptr;
};

std::shared_ptr<BaseContext> base_context() {
  // Initialisation is thread-safe, and if it throws, the next call tries again.
  static const std::shared_ptr<BaseContext> base = std::make_shared<BaseContext>();
  return base;
}

struct ThreadClone {
  std::shared_ptr<BaseContext> base;  // declared first: released after the clone
  fz_context* ctx = nullptr;
  ThreadClone() = default;
  ThreadClone(const ThreadClone&) = delete;
  ThreadClone& operator=(const ThreadClone&) = delete;
  ~ThreadClone() {
    if (ctx) fz_drop_context(ctx);
  }
};

}  // namespace

fz_context* thread_context() {
  // The clone is made on a thread's first call and dropped when the thread ends. The pointer must
  // stay on that thread, and callers must not drop it.
  thread_local ThreadClone clone;
  if (!clone.ctx) {
    auto base = base_context();
    clone.ctx = base->clone();
    clone.base = std::move(base);
  }
  return clone.ctx;
}

}  // namespace pelio::pdf
