/*
 * Checks how the browser's redirect at the end of a sign-in is received, from request text to the
 * page sent back. The parser and the page functions are tested on plain strings, while the
 * listener is tested over real loopback sockets, so that a test decides which bytes are sent and
 * when. A listener is given the expected state when it is built and answers clients before wait()
 * is called; wait() then hands over the accepted result, or nullopt after a timeout or a cancel.
 * The socket helpers come first in that path: exchange connects, sends one request and reads until
 * the listener closes.
 */
#include "cloud/loopback_listener.hpp"
#include "cloud/loopback_request.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <vector>

#include "util/file_descriptor.hpp"

namespace pelio::cloud {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One request text and what parsing it must give. The members of expected stand in the order code,
// error, state, and an empty string means the name was absent or had no value.
struct RequestCase {
  std::string name;
  std::string request;
  OAuthResult expected;
};

// GoogleTest finds this overload through the namespace of RequestCase, so it has to stay beside
// the type. A failure then shows the case name instead of the raw fields.
void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.name; }

class RedirectRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RedirectRequest, GivesTheDecodedMembers) {
  EXPECT_EQ(parse_redirect_request(GetParam().request), GetParam().expected);
}

// Only the first line counts, and only its second word. Each pair is split at its first '=', so
// "code=a=b=c" gives "a=b=c". A '+' becomes a space before escapes are decoded, so "a%2Bb" keeps
// its plus. Escapes that are not two hex digits stay as written, and decoded bytes that are not
// UTF-8 become U+FFFD. The lambda turns each name into part of a test name, so names must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RedirectRequest,
    ::testing::Values(
        RequestCase{"code_and_state", "GET /?code=abc%2Fdef&state=xyz HTTP/1.1\r\nHost: x\r\n\r\n", {"abc/def", "", "xyz"}},
        RequestCase{"declined", "GET /?error=access_denied&state=xyz HTTP/1.1\r\n", {"", "access_denied", "xyz"}},
        RequestCase{"value_with_equals", "GET /cb?code=a=b=c HTTP/1.1\r\n", {"a=b=c", "", ""}},
        RequestCase{"plus_is_space", "GET /?error=user+said+no HTTP/1.1\r\n", {"", "user said no", ""}},
        RequestCase{"escaped_plus_stays_plus", "GET /?code=a%2Bb HTTP/1.1\r\n", {"a+b", "", ""}},
        RequestCase{"bad_escape_stays", "GET /?code=%zz1 HTTP/1.1\r\n", {"%zz1", "", ""}},
        RequestCase{"percent_and_one_digit_at_end", "GET /?code=ab%4 HTTP/1.1\r\n", {"ab%4", "", ""}},
        RequestCase{"percent_at_end", "GET /?code=ab% HTTP/1.1\r\n", {"ab%", "", ""}},
        RequestCase{"lower_case_hex", "GET /?state=%e2%9c%93 HTTP/1.1\r\n", {"", "", "\u2713"}},
        RequestCase{"invalid_utf8_replaced", "GET /?code=%ff HTTP/1.1\r\n", {"\uFFFD", "", ""}},
        RequestCase{"later_repeat_wins", "GET /?code=one&code=two HTTP/1.1\r\n", {"two", "", ""}},
        RequestCase{"names_are_case_sensitive", "GET /?Code=x&STATE=y HTTP/1.1\r\n", {"", "", ""}},
        RequestCase{"name_without_value", "GET /?code&state=s HTTP/1.1\r\n", {"", "", "s"}},
        RequestCase{"other_names_ignored", "GET /?scope=a&code=c HTTP/1.1\r\n", {"c", "", ""}},
        RequestCase{"no_line_feed_whole_text_is_the_line", "GET /?code=abc", {"abc", "", ""}},
        RequestCase{"no_line_feed_one_word", "GET/?code=abc", {"", "", ""}},
        RequestCase{"empty", "", {"", "", ""}},
        RequestCase{"one_word_line", "GET\r\nHost: /?code=abc\r\n", {"", "", ""}},
        RequestCase{"no_query", "GET /favicon.ico HTTP/1.1\r\n", {"", "", ""}},
        RequestCase{"query_in_later_line_ignored", "GET / HTTP/1.1\r\nReferer: /?code=abc\r\n", {"", "", ""}}),
    [](const auto& info) { return info.param.name; });

TEST(ReplyPage, SuccessAndFailureTexts) {
  const std::string success = reply_page({"abc", "", "s"});
  EXPECT_THAT(success, HasSubstr("<h2>Pelio is now linked \u2713</h2>"));
  EXPECT_THAT(success, HasSubstr("<p style=\"color:#666\">You can close this tab and return to Pelio.</p>"));
  EXPECT_THAT(success, HasSubstr("<title>Pelio</title>"));
  // With 0 as the start position, rfind can match only at the very beginning, which makes this a
  // prefix check.
  EXPECT_EQ(success.rfind("<!doctype html>", 0), 0u);

  // An error outweighs a code: the result holds both, and the page still reports failure.
  const std::string declined = reply_page({"abc", "access_denied", "s"});
  EXPECT_THAT(declined, HasSubstr("<h2>Linking failed \u2715</h2>"));
  EXPECT_THAT(declined, HasSubstr(">access_denied. You can close this tab and try again.</p>"));

  // A result with neither code nor error is a failure too, with nothing in front of the full stop.
  EXPECT_THAT(reply_page({}), HasSubstr(">. You can close this tab and try again.</p>"));
}

TEST(ReplyPage, ErrorTextIsEscaped) {
  // The parser decodes this to a real script element followed by a double quote, an apostrophe and
  // an ampersand. The text comes from the request, so the page has to escape it before showing it.
  const OAuthResult result = parse_redirect_request("GET /?error=%3Cscript%3Ealert(1)%3C%2Fscript%3E%22%27%26 HTTP/1.1\r\n");
  const std::string page = reply_page(result);
  EXPECT_THAT(page, Not(HasSubstr("<script>")));
  EXPECT_THAT(page, HasSubstr("&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;&amp;. You can"));
}

// The success page contains U+2713, which is one character but three bytes in UTF-8.
// Content-Length must count bytes, or the browser would cut off the end of the page.
TEST(ReplyMessage, LengthCountsBytes) {
  const OAuthResult result{"c", "", ""};
  const std::string message = reply_message(result);
  const std::string page = reply_page(result);
  EXPECT_EQ(message, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                         std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
}

// A raw client connection to the listener.
util::FileDescriptor connect_to(int family, uint16_t port) {
  util::FileDescriptor fd(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  int rc;
  if (family == AF_INET) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The constant is in host byte order and has to be converted, as does the port. The IPv6
    // loopback constant below is already in network order.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    rc = ::connect(fd.native(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  } else {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(port);
    rc = ::connect(fd.native(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  // A failed connection is reported through the descriptor: once closed, native() is -1, which
  // callers test for.
  if (rc != 0) fd.close();
  return fd;
}

// Reads until the peer closes or an error occurs, and gives what arrived up to then. There is no
// timeout here, so a listener that kept the connection open would block the test.
std::string read_all(int fd) {
  std::string bytes;
  char buffer[4096];
  ssize_t n;
  while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  return bytes;
}

// Gives "(refused)" when no connection was made and an empty string when the listener closed
// without answering, so tests can tell the two apart. MSG_NOSIGNAL keeps a connection closed early
// from ending the test process with SIGPIPE.
std::string exchange(int family, uint16_t port, const std::string& request) {
  const util::FileDescriptor fd = connect_to(family, port);
  if (fd.native() < 0) return "(refused)";
  ::send(fd.native(), request.data(), request.size(), MSG_NOSIGNAL);
  return read_all(fd.native());
}

// Binding to ::1 with port 0 asks for any free port, so it fails only where the address cannot be
// used, not because a port is taken.
bool has_ipv6_loopback() {
  util::FileDescriptor fd(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  return fd.native() >= 0 && ::bind(fd.native(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

TEST(LoopbackListener, AnswersOneRedirectThenRefuses) {
  LoopbackListener listener("xyz");
  ASSERT_NE(listener.port(), 0);
  const std::string reply = exchange(AF_INET, listener.port(), "GET /?code=abc%2Fdef&state=xyz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_THAT(reply, HasSubstr("HTTP/1.1 200 OK\r\n"));
  EXPECT_THAT(reply, HasSubstr("Pelio is now linked"));
  EXPECT_EQ(listener.wait(), (OAuthResult{"abc/def", "", "xyz"}));
  // After the accepted redirect the port is closed, so a later connection is refused.
  EXPECT_EQ(connect_to(AF_INET, listener.port()).native(), -1);
}

TEST(LoopbackListener, AnswersOnIpv6LoopbackToo) {
  if (!has_ipv6_loopback()) GTEST_SKIP() << "no ::1 on this machine";
  LoopbackListener listener("s");
  const std::string reply = exchange(AF_INET6, listener.port(), "GET /?error=access_denied&state=s HTTP/1.1\r\n\r\n");
  EXPECT_THAT(reply, HasSubstr("Linking failed"));
  EXPECT_EQ(listener.wait(), (OAuthResult{"", "access_denied", "s"}));
}

TEST(LoopbackListener, IdleConnectionIsDroppedAndTheRealRequestStillServed) {
  // The first duration limits the whole wait, the second a single connection. With 60 s and 200
  // ms, the idle client is dropped long before the wait ends.
  LoopbackListener listener("s", LoopbackOptions{std::chrono::seconds(60), std::chrono::milliseconds(200)});
  const util::FileDescriptor idle = connect_to(AF_INET, listener.port());
  ASSERT_GE(idle.native(), 0);
  EXPECT_EQ(read_all(idle.native()), "");  // closed by the listener without an answer
  const std::string reply = exchange(AF_INET, listener.port(), "GET /?code=c&state=s HTTP/1.1\r\n\r\n");
  EXPECT_THAT(reply, HasSubstr("Pelio is now linked"));
  EXPECT_EQ(listener.wait(), (OAuthResult{"c", "", "s"}));
}

TEST(LoopbackListener, RequestsWithoutTheStateGetTheFailurePageAndTheListenerWaitsOn) {
  LoopbackListener listener("right");
  // None of these carries exactly state "right": it is missing, empty, different or in another
  // case, and the last text is no HTTP request at all. Each client gets an answer, but none may
  // end the wait.
  const std::vector<std::string> others = {
      "GET /favicon.ico HTTP/1.1\r\n\r\n",
      "GET /?code=forged&state=wrong HTTP/1.1\r\n\r\n",
      "GET /?code=forged HTTP/1.1\r\n\r\n",
      "GET /?code=forged&state= HTTP/1.1\r\n\r\n",
      "GET /?code=forged&state=RIGHT HTTP/1.1\r\n\r\n",
      "\x16\x03\x01 not http at all\n",
  };
  for (const std::string& request : others) {
    const std::string reply = exchange(AF_INET, listener.port(), request);
    EXPECT_THAT(reply, HasSubstr("Linking failed")) << request;
    EXPECT_THAT(reply, Not(HasSubstr("now linked"))) << request;
  }
  EXPECT_EQ(listener.turned_away(), others.size());
  EXPECT_THAT(exchange(AF_INET, listener.port(), "GET /?code=real&state=right HTTP/1.1\r\n\r\n"),
              HasSubstr("Pelio is now linked"));
  EXPECT_EQ(listener.wait(), (OAuthResult{"real", "", "right"}));
}

// Raises this process's limit of open files so that the test's own client
// sockets fit beside the listener's.
bool allow_open_files(rlim_t wanted) {
  // A process may raise its soft limit up to the hard limit without privileges. If the hard limit
  // is below what is wanted, this gives false and the caller skips its test. The raised limit
  // stays for the rest of the process.
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= wanted) return true;
  if (limit.rlim_max < wanted) return false;
  limit.rlim_cur = wanted;
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

TEST(LoopbackListener, ManySilentConnectionsDoNotHoldUpTheRedirect) {
  // Both ends of every connection live in this process: 1'000 client sockets and up to 1'000
  // accepted ones make 2'000, which leaves 48 for everything else.
  if (!allow_open_files(2'048)) GTEST_SKIP() << "this process may not open 2048 files";
  // Silent connections are given a minute each and the whole wait is a
  // minute: a listener serving one connection after another ends its wait
  // before it ever reads the redirect.
  LoopbackListener listener("s", LoopbackOptions{std::chrono::seconds(60), std::chrono::seconds(60)});
  // Holds the descriptors open until the test ends. Letting them go inside the loop would close
  // the connections, and they would no longer be silent clients the listener has to carry.
  std::vector<util::FileDescriptor> silent;
  for (int i = 0; i < 1'000; ++i) {
    silent.push_back(connect_to(AF_INET, listener.port()));
    ASSERT_GE(silent.back().native(), 0) << "connection " << i;
  }
  EXPECT_THAT(exchange(AF_INET, listener.port(), "GET /?code=c&state=s HTTP/1.1\r\n\r\n"), HasSubstr("Pelio is now linked"));
  EXPECT_EQ(listener.wait(), (OAuthResult{"c", "", "s"}));
}

TEST(LoopbackListener, WaitEndsAndClosesWhenTimeIsUp) {
  // Nobody connects, so only the 100 ms limit on the whole wait can end this.
  LoopbackListener listener("s", LoopbackOptions{std::chrono::milliseconds(100), std::chrono::milliseconds(100)});
  EXPECT_EQ(listener.wait(), std::nullopt);
  EXPECT_EQ(connect_to(AF_INET, listener.port()).native(), -1);
}

TEST(LoopbackListener, CancelEndsTheWait) {
  LoopbackListener listener("s");
  auto waiting = std::async(std::launch::async, [&] { return listener.wait(); });
  // This may run before the other thread has entered wait(), so a cancel has to be remembered and
  // not just wake a waiter. A lost one would leave the test sitting through the default time
  // limit.
  listener.cancel();
  EXPECT_EQ(waiting.get(), std::nullopt);
}

}  // namespace
}  // namespace pelio::cloud
