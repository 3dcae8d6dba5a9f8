#include "cloud/loopback_connections.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace pelio::cloud {
namespace {

constexpr size_t kRequestLimit = 8192;

}  // namespace

LoopbackConnections::LoopbackConnections(size_t limit, std::chrono::milliseconds idle)
    : limit_(std::max<size_t>(limit, 1)), idle_(idle) {}

void LoopbackConnections::add(util::FileDescriptor connection) {
  while (connections_.size() >= limit_) drop_oldest();
  connections_.push_back({std::move(connection), {}, Clock::now() + idle_});
}

bool LoopbackConnections::drop_oldest() {
  if (connections_.empty()) return false;
  connections_.pop_front();
  return true;
}

void LoopbackConnections::append_poll_items(std::vector<pollfd>& items) const {
  for (const auto& connection : connections_) items.push_back({connection.fd.native(), POLLIN, 0});
}

std::optional<LoopbackConnections::Clock::time_point> LoopbackConnections::next_deadline() const {
  if (connections_.empty()) return std::nullopt;
  // Connections are kept in order of acceptance, and all get the same time.
  return connections_.front().deadline;
}

// Takes what the socket holds now without waiting for more.
void LoopbackConnections::read_available(Connection& connection) {
  char buffer[4096];
  while (!connection.finished) {
    const size_t room = kRequestLimit - connection.bytes.size();
    const ssize_t n = ::recv(connection.fd.native(), buffer, std::min(sizeof buffer, room), MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      connection.finished = true;  // end of stream or a broken connection
      return;
    }
    connection.bytes.append(buffer, static_cast<size_t>(n));
    connection.finished = connection.bytes.size() >= kRequestLimit ||
                          connection.bytes.find('\n', connection.bytes.size() - static_cast<size_t>(n)) != std::string::npos;
  }
}

bool LoopbackConnections::serve_ready(const pollfd* items, const RequestHandler& handler) {
  const auto now = Clock::now();
  std::deque<Connection> kept;
  for (size_t i = 0; i < connections_.size(); ++i) {
    Connection& connection = connections_[i];
    if (items[i].revents != 0) read_available(connection);
    // Out of time: a part of a request line is answered as it stands; a
    // connection that sent nothing is closed unanswered.
    if (!connection.finished && connection.deadline <= now) connection.finished = true;
    if (!connection.finished) {
      kept.push_back(std::move(connection));
      continue;
    }
    if (!connection.bytes.empty() && handler(connection.fd.native(), connection.bytes)) {
      connections_.clear();
      return true;
    }
  }
  connections_ = std::move(kept);
  return false;
}

}  // namespace pelio::cloud
