#include "cloud/loopback_listener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cloud/loopback_connections.hpp"
#include "util/utf.hpp"

namespace pelio::cloud {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPortAttempts = 8;
// Connections read side by side; a newer one pushes out the oldest. Well
// under the usual limit of 1024 open files per process.
constexpr size_t kConnectionLimit = 256;
// Accepted per listener socket and turn, so reading goes on under a flood.
constexpr int kAcceptsPerTurn = 64;
// A reply page fits a socket's buffer; a client that reads nothing gets this
// long before its reply is given up.
constexpr int kSendWaitMs = 1'000;
// After the process ran out of files with no connection to close.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
// What a request without the expected state is told.
constexpr const char* kNotThisSignIn = "Sign-in did not complete";

int open_listener(int family) {
  const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) throw util::os_error("Could not open the sign-in listener", errno);
  return fd;
}

// Binds 127.0.0.1 at a port of the system's choice and returns that port.
uint16_t bind_ipv4(int fd) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0)
    throw util::os_error("Could not open the sign-in listener", errno);
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw util::os_error("Could not read the sign-in listener's address", errno);
  return ntohs(address.sin_port);
}

// Binds ::1 at `port`; returns the errno of a failure, 0 on success.
int bind_ipv6(int fd, uint16_t port) {
  const int one = 1;
  ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  address.sin6_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0) return errno;
  return 0;
}

// Poll's wait until the earlier of two deadlines, in whole milliseconds
// rounded up so that a wake-up never comes just before a deadline.
int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

void send_all(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd item{fd, POLLOUT, 0};
      if (::poll(&item, 1, kSendWaitMs) > 0) continue;
    }
    if (n <= 0) return;  // the browser went away or stopped reading; nothing to tell it
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

LoopbackListener::LoopbackListener(std::string expected_state, LoopbackOptions options)
    : expected_state_(std::move(expected_state)), options_(options) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) throw util::os_error("Could not open the sign-in listener", errno);
  wake_read_ = util::FileDescriptor(pipe_fds[0]);
  wake_write_ = util::FileDescriptor(pipe_fds[1]);

  // "localhost" may resolve to ::1 first, so the same port is bound there
  // too; when another program holds it on ::1, try another port.
  for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
    util::FileDescriptor ipv4(open_listener(AF_INET));
    const uint16_t port = bind_ipv4(ipv4.native());
    util::FileDescriptor ipv6(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const int v6_error = ipv6.native() < 0 ? errno : bind_ipv6(ipv6.native(), port);
    if (v6_error == EADDRINUSE) continue;
    if (v6_error != 0) ipv6.close();  // no IPv6 on this machine: 127.0.0.1 alone
    ipv4_ = std::move(ipv4);
    ipv6_ = std::move(ipv6);
    port_ = port;
    break;
  }
  if (port_ == 0) throw util::os_error("Could not open the sign-in listener", EADDRINUSE);
  thread_ = std::thread([this] { run(); });
}

LoopbackListener::~LoopbackListener() {
  cancel();
  if (thread_.joinable()) thread_.join();
}

std::optional<OAuthResult> LoopbackListener::wait() {
  std::unique_lock lock(mutex_);
  done_signal_.wait(lock, [this] { return done_; });
  return result_;
}

void LoopbackListener::cancel() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_write_.native(), &byte, 1);
}

unsigned LoopbackListener::turned_away() const {
  std::lock_guard lock(mutex_);
  return turned_away_;
}

void LoopbackListener::run() {
  const auto deadline = Clock::now() + options_.wait;
  LoopbackConnections connections(kConnectionLimit, options_.idle);
  auto accept_paused_until = Clock::now();
  std::vector<pollfd> items;
  while (Clock::now() < deadline) {
    const bool accepting = Clock::now() >= accept_paused_until;
    items = {{wake_read_.native(), POLLIN, 0},
             {accepting ? ipv4_.native() : -1, POLLIN, 0},
             {accepting ? ipv6_.native() : -1, POLLIN, 0}};
    connections.append_poll_items(items);
    auto wake_at = std::min(deadline, connections.next_deadline().value_or(deadline));
    if (!accepting) wake_at = std::min(wake_at, accept_paused_until);
    const int ready = ::poll(items.data(), items.size(), milliseconds_until(wake_at));
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && items[0].revents) break;  // cancelled
    if (connections.serve_ready(items.data() + 3,
                                [this](int connection, const std::string& request) { return serve(connection, request); }))
      return;
    for (size_t i = 1; i <= 2; ++i) {
      if (!(items[i].revents & POLLIN)) continue;
      if (!accept_waiting(items[i].fd, connections)) accept_paused_until = Clock::now() + kAcceptPause;
    }
  }
  close_and_finish(std::nullopt);
}

// Takes the connections waiting on one listening socket. False when the
// process has no file left for one and no connection of ours to close.
bool LoopbackListener::accept_waiting(int listener, LoopbackConnections& connections) {
  for (int i = 0; i < kAcceptsPerTurn; ++i) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      connections.add(util::FileDescriptor(fd));
      continue;
    }
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if ((errno == EMFILE || errno == ENFILE) && connections.drop_oldest()) continue;
    if (errno == EMFILE || errno == ENFILE) return false;
    return true;  // nothing more waiting
  }
  return true;
}

// Answers one request. True when it carried the expected state: then its
// result ends the wait and the listener closes.
bool LoopbackListener::serve(int connection, const std::string& request) {
  OAuthResult result = parse_redirect_request(util::sanitize_utf8(request));
  if (result.state != expected_state_ || expected_state_.empty()) {
    send_all(connection, reply_message(OAuthResult{"", kNotThisSignIn, ""}));
    std::lock_guard lock(mutex_);
    ++turned_away_;
    return false;
  }
  send_all(connection, reply_message(result));
  close_and_finish(std::move(result));
  return true;
}

// Later connections are refused before the waiter hears the outcome.
void LoopbackListener::close_and_finish(std::optional<OAuthResult> result) {
  ipv4_.close();
  ipv6_.close();
  std::lock_guard lock(mutex_);
  if (done_) return;
  done_ = true;
  result_ = std::move(result);
  done_signal_.notify_all();
}

}  // namespace pelio::cloud
