/*
 * Turns an asynchronous GIO call into a blocking one. `run` registers a cancellable, makes a fresh
 * main context the thread's default, arms a timer on it and iterates it until the completion
 * callback fills the result slot. The timer fires on that same loop, while `cancel_all` may come
 * from another thread and reaches running calls through the set that `enter` and `leave` keep
 * under the mutex.
 */
#include "cloud/keyring_calls.hpp"

#include <algorithm>
#include <climits>

namespace pelio::cloud {
namespace {

struct MainContextUnref {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
using MainContextPtr = std::unique_ptr<GMainContext, MainContextUnref>;

// Dropping our reference alone would leave an attached source alive in its context, so it is
// detached first.
struct SourceDestroy {
  void operator()(GSource* source) const {
    g_source_destroy(source);
    g_source_unref(source);
  }
};
using SourcePtr = std::unique_ptr<GSource, SourceDestroy>;

// Makes `context` the thread's default while it lives, so that the call's
// completion is dispatched there and nowhere else.
class ThreadDefaultContext {
 public:
  explicit ThreadDefaultContext(GMainContext* context) : context_(context) { g_main_context_push_thread_default(context_); }
  ~ThreadDefaultContext() { g_main_context_pop_thread_default(context_); }
  ThreadDefaultContext(const ThreadDefaultContext&) = delete;
  ThreadDefaultContext& operator=(const ThreadDefaultContext&) = delete;

 private:
  GMainContext* context_;
};

// GIO lends the result for the length of the callback, so a reference is taken; the filled slot is
// what ends the loop in `run`.
void keep_result(GObject*, GAsyncResult* result, gpointer slot) {
  static_cast<GObjectPtr<GAsyncResult>*>(slot)->reset(G_ASYNC_RESULT(g_object_ref(result)));
}

gboolean cancel_when_due(gpointer cancellable) {
  g_cancellable_cancel(G_CANCELLABLE(cancellable));
  return G_SOURCE_REMOVE;
}

}  // namespace

GObjectPtr<GAsyncResult> KeyringCalls::run(const Start& start) {
  const GObjectPtr<GCancellable> cancellable(g_cancellable_new());
  const MainContextPtr context(g_main_context_new());
  GObjectPtr<GAsyncResult> result;
  enter(cancellable.get());
  {
    const ThreadDefaultContext scope(context.get());
    // A negative limit becomes 0 and fires at once; one above INT_MAX is cut there so that the
    // cast to guint cannot wrap.
    const auto limit_ms = std::clamp<long long>(limit_.count(), 0, INT_MAX);
    const SourcePtr timer(g_timeout_source_new(static_cast<guint>(limit_ms)));
    g_source_set_callback(timer.get(), cancel_when_due, cancellable.get(), nullptr);
    g_source_attach(timer.get(), context.get());
    start(cancellable.get(), keep_result, &result);
    // A cancelled call still completes (with G_IO_ERROR_CANCELLED), soon after.
    while (!result) g_main_context_iteration(context.get(), TRUE);
  }
  // The set holds bare pointers, so the entry must go before `cancellable` drops its reference on
  // return.
  leave(cancellable.get());
  return result;
}

void KeyringCalls::cancel_all() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  for (GCancellable* cancellable : running_) g_cancellable_cancel(cancellable);
}

void KeyringCalls::enter(GCancellable* cancellable) {
  std::lock_guard lock(mutex_);
  // Checked under the lock that also covers the insert: a call either sees `closed_` here or is
  // already in the set when `cancel_all` walks it.
  if (closed_) g_cancellable_cancel(cancellable);
  running_.insert(cancellable);
}

void KeyringCalls::leave(GCancellable* cancellable) {
  std::lock_guard lock(mutex_);
  running_.erase(cancellable);
}

}  // namespace pelio::cloud
