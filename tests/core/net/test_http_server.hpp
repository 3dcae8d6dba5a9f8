#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace pelio::net::testing {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct ReceivedRequest {
  std::string method;
  std::string target;
  Fields headers;
  std::string body;

  // All values of a header, in order (names compared without case).
  std::vector<std::string> values(std::string_view name) const;
  bool has(std::string_view name) const { return !values(name).empty(); }
};

struct Reply {
  int status = 200;
  std::string reason = "OK";
  Fields headers;
  std::string body;
  std::chrono::milliseconds delay{0};  // wait before answering (ends early when the server stops)
  std::optional<std::string> raw;      // bytes to send instead of the above
};

// A small HTTP/1.1 server on 127.0.0.1 with a free port: one thread per
// connection, one request per connection (answers carry Connection: close),
// replies chosen by the test's handler. Records every request it reads.
class TestHttpServer {
 public:
  using Handler = std::function<Reply(const ReceivedRequest&)>;

  explicit TestHttpServer(Handler handler);
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;
  ~TestHttpServer();

  int port() const { return port_; }
  std::string url(std::string_view path) const;
  std::vector<ReceivedRequest> requests() const;

 private:
  void accept_loop();
  void serve(int connection);
  void wait_unless_stopping(std::chrono::milliseconds delay);

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable stop_signal_;
  std::vector<ReceivedRequest> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

// A loopback port on which nothing listens.
int unused_port();

}  // namespace pelio::net::testing
