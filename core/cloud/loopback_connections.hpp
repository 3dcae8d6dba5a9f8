#pragma once
#include <poll.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "util/file_descriptor.hpp"

namespace pelio::cloud {

// The connections a loopback listener has accepted and is still reading a
// request line from. Each has a deadline of its own and all are read as
// their bytes arrive, so a client that connects and stays silent never holds
// up the one that sends the redirect. Not thread-safe: one listener thread.
class LoopbackConnections {
 public:
  using Clock = std::chrono::steady_clock;
  // Called with a connection and the bytes it sent (up to the first line
  // feed, the size limit or the end of its stream); the connection is closed
  // after the call. Returning true stops the reading of the others.
  using RequestHandler = std::function<bool(int connection, const std::string& request)>;

  // At most `limit` connections are kept: a new one pushes out the oldest.
  // A connection gets `idle` from its acceptance to send its request line.
  LoopbackConnections(size_t limit, std::chrono::milliseconds idle);

  void add(util::FileDescriptor connection);
  // Closes the oldest connection; false when there was none.
  bool drop_oldest();
  size_t size() const { return connections_.size(); }

  // Appends one entry per connection, in order, for poll().
  void append_poll_items(std::vector<pollfd>& items) const;
  // The earliest deadline of any connection.
  std::optional<Clock::time_point> next_deadline() const;
  // Reads the connections whose entries (as appended, starting at `items`)
  // are ready, hands complete requests to `handler`, and closes those and
  // every connection past its deadline. True when `handler` returned true.
  bool serve_ready(const pollfd* items, const RequestHandler& handler);

 private:
  struct Connection {
    util::FileDescriptor fd;
    std::string bytes;
    Clock::time_point deadline;
    bool finished = false;  // request complete or stream ended
  };

  static void read_available(Connection& connection);

  size_t limit_;
  std::chrono::milliseconds idle_;
  std::deque<Connection> connections_;
};

}  // namespace pelio::cloud
