/*
 * Implements the loopback HTTP server that the network tests talk to. The constructor binds and
 * listens before it starts the accept thread, so the address works as soon as the object exists.
 * That thread hands each connection to a thread of its own, which reads a request, records it,
 * asks the handler for a reply, waits out any delay and sends the answer. The mutex guards the
 * record and pairs with the stop signal. The handler runs outside the mutex and may run on several
 * threads at once. Destruction wakes delayed replies and joins all threads before the listener is
 * closed.
 */
#include "test_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace pelio::net::testing {
namespace {

// Owns a file descriptor and closes it on destruction, so the early returns and exceptions below
// do not leak it.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Leaves -1 behind, which tells the destructor that the descriptor now belongs to the caller.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// unsigned char parameters matter because std::tolower is undefined for negative values.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

int bound_loopback_socket(int* port) {
  Socket socket_fd(::socket(AF_INET, SOCK_STREAM, 0));
  if (socket_fd.get() < 0) throw std::runtime_error("socket failed");
  const int yes = 1;
  ::setsockopt(socket_fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // The zeroed address leaves the port at 0, which asks the system to pick a free one. The
  // getsockname call below finds out which port it chose.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(socket_fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("bind failed");
  socklen_t length = sizeof address;
  ::getsockname(socket_fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
  *port = ntohs(address.sin_port);
  return socket_fd.release();
}

// Reads one request: head up to the blank line, then Content-Length bytes.
std::optional<ReceivedRequest> read_request(int fd) {
  std::string data;
  char buffer[8192];
  size_t head_end = std::string::npos;
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // Zero means the client closed the connection; a negative value is an error or the receive
    // timeout set in accept_loop. Either way the incomplete request is dropped without being
    // recorded.
    if (n <= 0) return std::nullopt;
    data.append(buffer, static_cast<size_t>(n));
  }
  ReceivedRequest request;
  const std::string head = data.substr(0, head_end);
  size_t line_end = head.find("\r\n");
  const std::string request_line = head.substr(0, line_end);
  const size_t first_space = request_line.find(' ');
  const size_t second_space = request_line.find(' ', first_space + 1);
  request.method = request_line.substr(0, first_space);
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2 characters
  // from position 4: "/a".
  request.target = request_line.substr(first_space + 1, second_space - first_space - 1);
  // line_end points at the line break before the next header line, hence the + 2 to step over it.
  // The last line has no break after it, so the search gives npos and the loop ends.
  while (line_end != std::string::npos && line_end < head.size()) {
    const size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const size_t value_start = line.find_first_not_of(' ', colon + 1);
    request.headers.emplace_back(line.substr(0, colon),
                                 value_start == std::string::npos ? "" : line.substr(value_start));
  }
  const auto lengths = request.values("Content-Length");
  const size_t length = lengths.empty() ? 0 : std::stoul(lengths.front());
  // The reads for the head may already have brought in part of the body. It starts after the four
  // bytes of the blank line, and the loop below fetches what is still owed.
  request.body = data.substr(head_end + 4);
  while (request.body.size() < length) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    request.body.append(buffer, static_cast<size_t>(n));
  }
  return request;
}

std::string encode_reply(const Reply& reply) {
  // Raw bytes go out untouched, with no status line or added headers.
  if (reply.raw) return *reply.raw;
  std::string text = "HTTP/1.1 " + std::to_string(reply.status) + (reply.reason.empty() ? "" : " " + reply.reason) + "\r\n";
  bool has_length = false;
  for (const auto& [name, value] : reply.headers) {
    text += name + ": " + value + "\r\n";
    has_length = has_length || same_name(name, "Content-Length");
  }
  // A Content-Length set by the handler is left as it is, so a reply can announce a length that
  // differs from its body.
  if (!has_length) text += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  text += "Connection: close\r\n\r\n";
  return text + reply.body;
}

void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL, writing to a connection the client has closed, as after a cancelled
    // fetch, would raise SIGPIPE and by default end the test process.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    // send may take fewer bytes than offered, so the loop goes on with the rest.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

std::vector<std::string> ReceivedRequest::values(std::string_view name) const {
  std::vector<std::string> found;
  for (const auto& [key, value] : headers)
    if (same_name(key, name)) found.push_back(value);
  return found;
}

TestHttpServer::TestHttpServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = bound_loopback_socket(&port_);
  if (::listen(listener_, 16) != 0) throw std::runtime_error("listen failed");
  acceptor_ = std::thread([this] { accept_loop(); });
}

TestHttpServer::~TestHttpServer() {
  {
    // The flag is atomic, yet it is set under the mutex. Otherwise a reply thread could test it,
    // miss the notification just before falling asleep, and wait out its whole delay.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_signal_.notify_all();
  // Joined first: once the accept thread has ended, no connection can be added while the next line
  // walks the list.
  acceptor_.join();
  for (auto& connection : connections_) connection.join();
  ::close(listener_);
}

std::string TestHttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<ReceivedRequest> TestHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so a test can read it while connection threads go on
  // adding requests.
  return requests_;
}

void TestHttpServer::accept_loop() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    // Waiting in steps of 20 milliseconds keeps accept from blocking for good, so the loop soon
    // notices that the server is stopping.
    if (::poll(&waiting, 1, 20) <= 0) continue;
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    // Five seconds without data end a read, which keeps a silent client from holding up the
    // destructor's join.
    timeval timeout{5, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // Only this thread touches connections_ until the destructor joins it.
    connections_.emplace_back([this, connection] { serve(connection); });
  }
}

void TestHttpServer::serve(int connection) {
  const Socket socket_fd(connection);
  auto request = read_request(socket_fd.get());
  if (!request) return;
  {
    std::lock_guard lock(mutex_);
    // Recorded before the handler and the delay, so a test can see that a request has arrived
    // while its reply is still pending.
    requests_.push_back(*request);
  }
  const Reply reply = handler_(*request);
  wait_unless_stopping(reply.delay);
  send_all(socket_fd.get(), encode_reply(reply));
  ::shutdown(socket_fd.get(), SHUT_WR);
}

void TestHttpServer::wait_unless_stopping(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  // The wait releases the mutex, so other connections can record requests meanwhile. If the server
  // is already stopping, it returns at once.
  stop_signal_.wait_for(lock, delay, [this] { return stopping_.load(); });
}

// The port is not reserved after this returns, so use the number right away.
int unused_port() {
  int port = 0;
  const Socket socket_fd(bound_loopback_socket(&port));
  return port;  // closed without listening: connections are refused
}

}  // namespace pelio::net::testing
