/*
 * Pins down how HttpClient follows redirects, what it carries from one hop to the next, and which
 * addresses it refuses. The tests look at both ends of the exchange: the Response or HttpError on
 * the client's side, and the requests the server recorded. The length of that record shows how
 * many hops were really made, and its order tells the first request from the redirected one.
 * Settings such as the redirect limit go in through HttpClientOptions when the client is built.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/http_client.hpp"
#include "net/request_rules.hpp"
#include "test_http_server.hpp"

namespace pelio::net {
namespace {

using testing::ReceivedRequest;
using testing::Reply;
using testing::TestHttpServer;

// "/go/<status>" answers that status with Location "/final"; "/final"
// echoes the request body and says it was reached.
Reply redirect_then_echo(const ReceivedRequest& request) {
  if (request.target.starts_with("/go/")) {
    // For "/go/302", dropping the first four characters leaves "302".
    const int status = std::stoi(request.target.substr(4));
    return Reply{status, "Moved", {{"Location", "/final"}, {"X-Hop", "first"}}, "moved"};
  }
  // X-Hop has another value here than in the redirect answer, so a test can tell which hop a
  // header came from.
  return Reply{200, "OK", {{"X-Hop", "final"}}, request.body};
}

// Only HttpError is turned into text; an exception of another type escapes and fails the test.
std::string failure_of(HttpClient& client, Request request) {
  try {
    client.send(std::move(request));
  } catch (const HttpError& error) {
    return error.what();
  }
  return "(no failure)";
}

TEST(Redirects, AreFollowedToTheFinalAddressWithItsHeadersOnly) {
  TestHttpServer server(redirect_then_echo);
  HttpClient client;
  const Response response = client.send({"GET", server.url("/go/302")});
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.url, server.url("/final"));
  // The GET had no body, so the echo is empty. The text "moved" here would mean that the body of
  // the 302 had leaked into the result.
  EXPECT_EQ(response.text(), "");
  HeaderList hops;
  for (const auto& header : response.headers)
    if (header_name_is(header.first, "X-Hop")) hops.push_back(header);
  EXPECT_EQ(hops, (HeaderList{{"X-Hop", "final"}}));
  EXPECT_EQ(server.requests().size(), 2u);
}

// One row: the status and method of the first request, then what the second request must look
// like.
struct MethodCase {
  int status;
  std::string method;
  std::string final_method;
  bool keeps_body;
};

TEST(Redirects, ChangeMethodAndBodyAsTheWebDoes) {
  // In these rows 301 and 302 turn POST into GET, while PUT passes a 302 unchanged with its body.
  // A 303 turns POST and PUT into GET but leaves HEAD alone, and 307 and 308 repeat the method and
  // body as they were.
  const std::vector<MethodCase> cases = {
      {301, "POST", "GET", false}, {302, "POST", "GET", false}, {303, "POST", "GET", false},
      {303, "PUT", "GET", false},  {303, "HEAD", "HEAD", false}, {302, "PUT", "PUT", true},
      {307, "POST", "POST", true}, {308, "PUT", "PUT", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.method);
    // A new server for each row starts with an empty record, so index 1 below is this row's
    // redirected request.
    TestHttpServer server(redirect_then_echo);
    HttpClient client;
    const bool has_body = c.method != "HEAD";
    Request request{c.method, server.url("/go/" + std::to_string(c.status)),
                    {{"Content-Type", "text/plain"}, {"X-Keep", "kept"}},
                    has_body ? shell::make_memory_blob(std::string("payload")) : nullptr};
    const Response response = client.send(std::move(request));
    // Stops here if the redirect was not followed, because the next line reads the second entry.
    ASSERT_EQ(server.requests().size(), 2u);
    const ReceivedRequest second = server.requests().at(1);
    EXPECT_EQ(second.method, c.final_method);
    EXPECT_EQ(second.body, c.keeps_body ? "payload" : "");
    // Content-Type goes away together with the method it described. In the HEAD row the method
    // stays the same, so the header stays too, although there was no body. X-Keep must survive in
    // all rows.
    EXPECT_EQ(second.has("Content-Type"), c.final_method == c.method);
    EXPECT_EQ(second.values("X-Keep"), std::vector<std::string>{"kept"});
    EXPECT_EQ(response.url, server.url("/final"));
  }
}

TEST(Redirects, CredentialsStayWithTheirOrigin) {
  TestHttpServer other(redirect_then_echo);
  TestHttpServer same(redirect_then_echo);
  // The handler refers to the other server, which is declared earlier and therefore destroyed
  // later than this one.
  TestHttpServer first([&](const ReceivedRequest& request) {
    if (request.target == "/final") return Reply{};
    // "/cross" leads to a full address on the other server's port; "/same" gets a relative
    // Location, which stays on this server.
    const std::string target = request.target == "/cross" ? other.url("/final") : "/final";
    return Reply{302, "Found", {{"Location", target}}, ""};
  });
  HttpClient client;
  const HeaderList secrets = {{"Authorization", "Bearer secret"}, {"Cookie", "sid=1"}, {"X-Plain", "p"}};

  client.send({"GET", first.url("/same"), secrets});
  const ReceivedRequest same_origin = first.requests().at(1);
  EXPECT_TRUE(same_origin.has("Authorization"));
  EXPECT_TRUE(same_origin.has("Cookie"));

  // Another port is another origin.
  client.send({"GET", first.url("/cross"), secrets});
  // The "/same" request never reached this server, so its first entry is the cross-origin hop. The
  // credentials must be gone, while an ordinary header still arrives.
  const ReceivedRequest cross_origin = other.requests().at(0);
  EXPECT_FALSE(cross_origin.has("Authorization"));
  EXPECT_FALSE(cross_origin.has("Cookie"));
  EXPECT_TRUE(cross_origin.has("X-Plain"));
}

TEST(Redirects, OnlyToHttpAndHttps) {
  for (const std::string location : {"file:///etc/passwd", "ftp://127.0.0.1/x", "dict://127.0.0.1:1/x"}) {
    TestHttpServer server([&](const ReceivedRequest&) { return Reply{302, "Found", {{"Location", location}}, ""}; });
    HttpClient client;
    const std::string scheme = location.substr(0, location.find(':'));
    EXPECT_EQ(failure_of(client, {"GET", server.url("/")}),
              "Redirect refused: Unsupported URL scheme \"" + scheme + "\": only http and https are allowed");
  }
}

TEST(Redirects, StopAfterTheLimit) {
  TestHttpServer server([](const ReceivedRequest&) { return Reply{302, "Found", {{"Location", "/again"}}, ""}; });
  HttpClientOptions options;
  options.max_redirects = 3;
  HttpClient client(options);
  EXPECT_EQ(failure_of(client, {"GET", server.url("/")}), "Too many redirects (more than 3)");
  // The first request plus three followed redirects make four. The fourth answer is a redirect
  // too, and that one is refused without being sent on.
  EXPECT_EQ(server.requests().size(), 4u);
}

TEST(Redirects, ARedirectStatusWithoutLocationIsTheResponse) {
  TestHttpServer server([](const ReceivedRequest&) { return Reply{302, "Found", {}, "stay"}; });
  HttpClient client;
  const Response response = client.send({"GET", server.url("/")});
  EXPECT_EQ(response.status, 302);
  EXPECT_EQ(response.text(), "stay");
}

TEST(Redirects, NotFollowedWhenTurnedOff) {
  TestHttpServer server(redirect_then_echo);
  HttpClientOptions options;
  options.follow_redirects = false;
  HttpClient client(options);
  // A followed 307 would send this body again to the new address. With following turned off, the
  // redirect itself is the response and the body leaves once.
  const Response response = client.send({"POST", server.url("/go/307"), {}, shell::make_memory_blob("code=secret")});
  EXPECT_EQ(response.status, 307);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(Transport, HttpsOnlyWithAnExplicitLoopbackException) {
  TestHttpServer server(redirect_then_echo);
  HttpClientOptions strict;
  strict.https_only = true;
  HttpClient refusing(strict);
  EXPECT_EQ(failure_of(refusing, {"GET", server.url("/final")}), "Refused: this request needs an https address");

  // Copied from the strict options, so https_only stays on and the loopback exception is the only
  // difference.
  HttpClientOptions loopback = strict;
  loopback.allow_loopback_http = true;
  HttpClient tests(loopback);
  EXPECT_EQ(tests.send({"GET", server.url("/final")}).status, 200);
  // The exception covers loopback addresses, not plain http in general. The exact text shows that
  // the rule refused the request, not a failed name lookup.
  EXPECT_EQ(failure_of(tests, {"GET", "http://example.invalid/x"}), "Refused: this request needs an https address");
  // A redirect away from https to plain http elsewhere is refused the same way.
  TestHttpServer bouncing([](const ReceivedRequest&) { return Reply{302, "Found", {{"Location", "http://example.invalid/"}}, ""}; });
  EXPECT_EQ(failure_of(tests, {"GET", bouncing.url("/")}), "Refused: this request needs an https address");
  // The single entry belongs to the client with the loopback exception, so the strict client was
  // refused before it sent anything.
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace pelio::net
