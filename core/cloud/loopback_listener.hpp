#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "cloud/loopback_request.hpp"
#include "util/file_descriptor.hpp"

namespace pelio::cloud {

class LoopbackConnections;

struct LoopbackOptions {
  // How long the browser sign-in may take; the listener closes after it.
  std::chrono::milliseconds wait{300'000};
  // A connection that has not sent its request line this long after it was
  // accepted is dropped and the listener goes on waiting (browsers open idle
  // speculative connections). Each connection has its own deadline.
  std::chrono::milliseconds idle{5'000};
};

// A one-shot HTTP listener on 127.0.0.1 and ::1 (same port, chosen by the
// system) that catches the provider's redirect after the browser sign-in.
// Anything on the machine can connect, so only a request carrying the
// expected `state` ends the wait: it gets the reply page for its outcome and
// its result goes to `wait`. Every other request (another state, none, the
// browser's /favicon.ico) gets the failure page and the listener goes on.
// Connections are read side by side, so silent ones never delay the real
// redirect. Runs on a thread of its own; never logs a request.
class LoopbackListener {
 public:
  // Opens the sockets; throws std::system_error with the system's text.
  explicit LoopbackListener(std::string expected_state, LoopbackOptions options = {});
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  ~LoopbackListener();

  uint16_t port() const { return port_; }

  // Blocks until the request with the expected state has been answered (its
  // result) or the wait ended or `cancel` was called (nullopt).
  std::optional<OAuthResult> wait();
  // Ends the wait early and closes the listener.
  void cancel();
  // How many requests were answered with the failure page because they did
  // not carry the expected state.
  unsigned turned_away() const;

 private:
  void run();
  bool accept_waiting(int listener, LoopbackConnections& connections);
  bool serve(int connection, const std::string& request);
  void close_and_finish(std::optional<OAuthResult> result);

  std::string expected_state_;
  LoopbackOptions options_;
  util::FileDescriptor ipv4_{-1};
  util::FileDescriptor ipv6_{-1};
  util::FileDescriptor wake_read_{-1};
  util::FileDescriptor wake_write_{-1};
  uint16_t port_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable done_signal_;
  unsigned turned_away_ = 0;
  bool done_ = false;
  std::optional<OAuthResult> result_;
  std::thread thread_;
};

}  // namespace pelio::cloud
