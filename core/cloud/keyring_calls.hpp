#pragma once
#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace pelio::cloud {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Runs asynchronous keyring (libsecret) calls to completion on the calling
// thread, each with a GCancellable that is cancelled when its time limit
// passes or when `cancel_all` is called, so that no caller waits forever on
// a keyring that never answers and shutdown can end every call at once.
// A cut-short call completes with G_IO_ERROR_CANCELLED. Thread-safe.
class KeyringCalls {
 public:
  // Starts one asynchronous call with the cancellable and completion callback given.
  using Start = std::function<void(GCancellable*, GAsyncReadyCallback, gpointer)>;

  explicit KeyringCalls(std::chrono::milliseconds limit) : limit_(limit) {}

  // Runs the call on a main context of its own and returns its result, for
  // the call's _finish function.
  GObjectPtr<GAsyncResult> run(const Start& start);
  // Cancels every running call; every later call is cancelled from its start.
  void cancel_all();

 private:
  void enter(GCancellable* cancellable);
  void leave(GCancellable* cancellable);

  std::chrono::milliseconds limit_;
  std::mutex mutex_;
  std::set<GCancellable*> running_;
  bool closed_ = false;
};

}  // namespace pelio::cloud
