#include "cloud/loopback_listener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "util/utf.hpp"

namespace pelio::cloud {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kRequestLimit = 8192;
constexpr int kPortAttempts = 8;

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
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0)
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
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) return errno;
  return 0;
}

int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

void send_all(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the browser went away; nothing to tell it
    sent += static_cast<size_t>(n);
  }
}

// Reads until the end of the request line, the size limit, the end of the
// stream or `idle` without a byte.
std::string read_request_line(int fd, std::chrono::milliseconds idle) {
  std::string bytes;
  char buffer[4096];
  while (bytes.size() < kRequestLimit && bytes.find('\n') == std::string::npos) {
    pollfd item{fd, POLLIN, 0};
    const int ready = ::poll(&item, 1, static_cast<int>(idle.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, kRequestLimit - bytes.size()), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

}  // namespace

LoopbackListener::LoopbackListener(LoopbackOptions options) : options_(options) {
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

void LoopbackListener::run() {
  const auto deadline = Clock::now() + options_.wait;
  std::vector<pollfd> items = {{wake_read_.native(), POLLIN, 0}, {ipv4_.native(), POLLIN, 0}};
  if (ipv6_.native() >= 0) items.push_back({ipv6_.native(), POLLIN, 0});
  while (Clock::now() < deadline) {
    for (auto& item : items) item.revents = 0;
    const int ready = ::poll(items.data(), items.size(), milliseconds_until(deadline));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (items[0].revents) break;  // cancelled
    for (size_t i = 1; i < items.size(); ++i) {
      if (!(items[i].revents & POLLIN)) continue;
      util::FileDescriptor connection(::accept4(items[i].fd, nullptr, nullptr, SOCK_CLOEXEC));
      if (connection.native() < 0) continue;
      if (auto result = serve(connection.native())) {
        connection.close();
        close_and_finish(std::move(result));
        return;
      }
    }
  }
  close_and_finish(std::nullopt);
}

// Answers one connection. Nothing when it carried no request at all, so the
// listener keeps waiting for the real redirect.
std::optional<OAuthResult> LoopbackListener::serve(int connection) {
  const std::string request = read_request_line(connection, options_.idle);
  if (request.empty()) return std::nullopt;
  OAuthResult result = parse_redirect_request(util::sanitize_utf8(request));
  send_all(connection, reply_message(result));
  return result;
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
