#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "cloud/loopback_request.hpp"
#include "util/file_descriptor.hpp"

namespace pelio::cloud {

struct LoopbackOptions {
  // How long the browser sign-in may take; the listener closes after it.
  std::chrono::milliseconds wait{300'000};
  // A connection that sends no request line for this long is dropped and
  // the listener goes on waiting (browsers open idle speculative connections).
  std::chrono::milliseconds idle{5'000};
};

// A one-shot HTTP listener on 127.0.0.1 and ::1 (same port, chosen by the
// system) that catches the provider's redirect after the browser sign-in:
// it answers the first request with the reply page, hands the result to
// `wait`, and closes. Runs on a thread of its own; never logs the request.
class LoopbackListener {
 public:
  // Opens the sockets; throws std::system_error with the system's text.
  explicit LoopbackListener(LoopbackOptions options = {});
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  ~LoopbackListener();

  uint16_t port() const { return port_; }

  // Blocks until the request has been answered (its result) or the wait
  // ended or `cancel` was called (nullopt).
  std::optional<OAuthResult> wait();
  // Ends the wait early and closes the listener.
  void cancel();

 private:
  void run();
  std::optional<OAuthResult> serve(int connection);
  void close_and_finish(std::optional<OAuthResult> result);

  LoopbackOptions options_;
  util::FileDescriptor ipv4_{-1};
  util::FileDescriptor ipv6_{-1};
  util::FileDescriptor wake_read_{-1};
  util::FileDescriptor wake_write_{-1};
  uint16_t port_ = 0;

  std::mutex mutex_;
  std::condition_variable done_signal_;
  bool done_ = false;
  std::optional<OAuthResult> result_;
  std::thread thread_;
};

}  // namespace pelio::cloud
