/*
 * Sends real requests with HttpClient to a server inside the test process and compares both ends:
 * what the server received and what the client returned. Each test gives the server a function
 * that builds its reply, often echo, then reads server.requests() or the Response. Failures arrive
 * as HttpError and are compared as text through failure_of. The refusal test also checks that
 * nothing reached the server, since a message alone would not prove it.
 */
#include "net/http_client.hpp"
#include "net/request_rules.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "test_http_server.hpp"

namespace pelio::net {
namespace {

using testing::Fields;
using testing::ReceivedRequest;
using testing::Reply;
using testing::TestHttpServer;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Sending the body back lets one request check both upload and download.
Reply echo(const ReceivedRequest& request) {
  Reply reply;
  reply.body = request.body;
  return reply;
}

// The fixed seed gives the same bytes for the same size on each call, which RoundTripCase::body()
// relies on because it builds the body anew each time. Each byte is the low eight bits of a random
// number, so zero and high bytes occur as well.
std::string binary_bytes(size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// Keeps the order and the repeats of the headers while leaving out those the server adds itself. A
// name listed twice would give its headers twice.
HeaderList only_named(const HeaderList& headers, std::vector<std::string> names) {
  HeaderList kept;
  for (const auto& header : headers)
    for (const auto& name : names)
      if (header_name_is(header.first, name)) kept.push_back(header);
  return kept;
}

std::string failure_of(HttpClient& client, Request request) {
  try {
    client.send(std::move(request));
  } catch (const HttpError& error) {
    return error.what();
  }
  // Lets a request that should have failed show up in the comparison instead of passing silently.
  return "(no failure)";
}

// The cases fill this by position, so the order of the fields matters. The method as given and as
// sent are separate because "post" must go out as "POST".
struct RoundTripCase {
  std::string method;
  std::string sent_method;
  std::string text_body;
  HeaderList headers;
  size_t random_body_bytes = 0;  // replaces text_body when set

  std::string body() const { return random_body_bytes ? binary_bytes(random_body_bytes) : text_body; }
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of the type. It
// prints the size because a body can be 3 MiB of binary data.
void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.method << " with " << c.body().size() << " body bytes"; }

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Runs once for each case listed below, with a server and client of its own.
TEST_P(RoundTrip, MethodHeadersAndBodyReachTheServerUnchanged) {
  const RoundTripCase& c = GetParam();
  const std::string body = c.body();
  TestHttpServer server(echo);
  HttpClient client;
  Request request{c.method, server.url("/echo?q=1"), c.headers, shell::make_memory_blob(body)};
  const Response response = client.send(std::move(request));

  ASSERT_EQ(server.requests().size(), 1u);
  const ReceivedRequest received = server.requests().front();
  EXPECT_EQ(received.method, c.sent_method);
  EXPECT_EQ(received.target, "/echo?q=1");
  EXPECT_EQ(received.body, body);
  for (const auto& [name, value] : c.headers) {
    std::vector<std::string> expected;
    // Collects all values given under this name, so a repeated header is compared as a list:
    // X-Twice must arrive as 1 and then 2, neither merged nor reordered.
    for (const auto& header : c.headers)
      if (header.first == name) expected.push_back(header.second);
    EXPECT_EQ(received.values(name), expected) << name;
  }
  // libcurl must not add headers the caller did not ask for.
  EXPECT_FALSE(received.has("Expect"));
  // Compared both ways: a given type must arrive, and a POST without one must not gain the form
  // type that libcurl adds by default.
  EXPECT_EQ(received.has("Content-Type"), has_header(c.headers, "Content-Type"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.text(), body);
}

// The cases aim at libcurl's habits: it drops a header with an empty value unless told otherwise,
// and may add Expect to a large upload such as the 3 MiB PUT. The index in each test name keeps
// the three POST cases apart, as GoogleTest needs unique names.
INSTANTIATE_TEST_SUITE_P(
    Methods, RoundTrip,
    ::testing::Values(
        RoundTripCase{"GET", "GET", "", {{"X-Token", "abc"}, {"X-Empty", ""}, {"X-Twice", "1"}, {"X-Twice", "2"}}},
        RoundTripCase{"POST", "POST", "", {{"Content-Type", "application/octet-stream"}}, 4096},
        RoundTripCase{"POST", "POST", "", {}},
        RoundTripCase{"post", "POST", "a=1&b=2", {{"Content-Type", "application/x-www-form-urlencoded"}}},
        RoundTripCase{"PUT", "PUT", "", {{"Authorization", "Bearer t0ken"}}, 3 << 20},
        RoundTripCase{"PATCH", "PATCH", R"({"name":"x"})", {{"Content-Type", "application/json"}}},
        RoundTripCase{"DELETE", "DELETE", "", {{"Accept", "application/json"}}},
        RoundTripCase{"PROPFIND", "PROPFIND", "<propfind/>", {{"Depth", "1"}}}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) {
      return std::to_string(info.index) + "_" + info.param.sent_method;
    });

// Escapes already present must not be decoded and built again: %2F would become a path separator
// and %26 would split the query. Raw bytes such as C3 A9 are escaped, and the response reports the
// address in that escaped form.
TEST(HttpClient, AddressesKeepTheirEscapesAndEncodeRawBytes) {
  TestHttpServer server(echo);
  HttpClient client;
  const Response response = client.send({"GET", server.url("/a%2Fb/caf\xc3\xa9?q=%26x&r=\xc3\xa9")});
  EXPECT_EQ(server.requests().at(0).target, "/a%2Fb/caf%c3%a9?q=%26x&r=%c3%a9");
  EXPECT_EQ(response.url, server.url("/a%2Fb/caf%c3%a9?q=%26x&r=%c3%a9"));
}

// No body is passed at all. The length must still be stated, exactly once, so that the server need
// not guess whether a body follows.
TEST(HttpClient, EmptyPostAndPutSayContentLengthZero) {
  TestHttpServer server(echo);
  HttpClient client;
  for (const std::string method : {"POST", "PUT"}) client.send({method, server.url("/")});
  for (const auto& received : server.requests()) {
    EXPECT_EQ(received.values("Content-Length"), std::vector<std::string>{"0"}) << received.method;
  }
}

// Repeated headers stay separate entries in the order they came, and "two, three" stays one value
// although it contains a comma.
TEST(HttpClient, ResponseKeepsStatusTextAndEveryHeaderInOrder) {
  TestHttpServer server([](const ReceivedRequest&) {
    return Reply{201, "Created Here",
                 {{"Set-Cookie", "a=1"}, {"X-Multi", "one"}, {"Set-Cookie", "b=2"}, {"X-Multi", "two, three"}},
                 "made"};
  });
  HttpClient client;
  const Response response = client.send({"GET", server.url("/thing")});
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.status_text, "Created Here");
  EXPECT_EQ(response.url, server.url("/thing"));
  EXPECT_EQ(response.text(), "made");
  const HeaderList expected = {
      {"Set-Cookie", "a=1"}, {"X-Multi", "one"}, {"Set-Cookie", "b=2"}, {"X-Multi", "two, three"}};
  EXPECT_EQ(only_named(response.headers, {"Set-Cookie", "X-Multi"}), expected);
}

// A 404 is an ordinary response, not an HttpError, and an absent reason stays empty rather than
// being filled in from the code.
TEST(HttpClient, StatusLineWithoutReasonGivesEmptyStatusText) {
  TestHttpServer server([](const ReceivedRequest&) { return Reply{404, "", {}, "missing"}; });
  HttpClient client;
  const Response response = client.send({"GET", server.url("/")});
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.status_text, "");
  EXPECT_EQ(response.text(), "missing");
}

TEST(HttpClient, HeadersAreThoseOfTheFinalHeadOnly) {
  // An interim 103 answer before the real one, and a chunked body with a trailer.
  TestHttpServer server([](const ReceivedRequest&) {
    // The reply is written out raw to control each head: Link stands only in the interim one, and
    // X-Checksum as a field only after the last chunk. Neither may be mixed into the final
    // headers, and the chunks of 5 and 6 bytes must be joined without their size lines.
    Reply reply;
    reply.raw =
        "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n"
        "HTTP/1.1 200 Fine\r\nTransfer-Encoding: chunked\r\nTrailer: X-Checksum\r\nX-Real: yes\r\n"
        "Connection: close\r\n\r\n"
        "5\r\nhello\r\n6\r\n world\r\n0\r\nX-Checksum: abc\r\n\r\n";
    return reply;
  });
  HttpClient client;
  const Response response = client.send({"GET", server.url("/")});
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.status_text, "Fine");
  EXPECT_EQ(response.text(), "hello world");
  EXPECT_FALSE(has_header(response.headers, "Link"));
  EXPECT_FALSE(has_header(response.headers, "X-Checksum"));
  EXPECT_TRUE(has_header(response.headers, "X-Real"));
}

TEST(HttpClient, CompressedBodiesArriveDecoded) {
  // The length is passed because the data contains zero bytes, at which a plain string literal
  // would end. Being static, it can be used in the lambda without a capture.
  static const std::string gzipped(
      "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x2b\x48\xcd\xc9\xcc\x57\x28\x40\x27\x01\xf4\xff\xac\xa3\x17\x00\x00\x00",
      28);
  TestHttpServer server([](const ReceivedRequest&) { return Reply{200, "OK", {{"Content-Encoding", "gzip"}}, gzipped}; });
  HttpClient client;
  EXPECT_EQ(client.send({"GET", server.url("/")}).text(), "pelio pelio pelio pelio");
}

class NullBodyStatus : public ::testing::TestWithParam<int> {};

// These statuses carry no content in HTTP, so bytes that a server sends anyway must not reach the
// caller.
TEST_P(NullBodyStatus, BodyIsEmptyEvenWhenTheServerSendsBytes) {
  const int status = GetParam();
  TestHttpServer server([status](const ReceivedRequest&) { return Reply{status, "Status", {}, "bytes"}; });
  HttpClient client;
  const Response response = client.send({"GET", server.url("/")});
  EXPECT_EQ(response.status, status);
  EXPECT_EQ(response.text(), "");
}

INSTANTIATE_TEST_SUITE_P(Statuses, NullBodyStatus, ::testing::Values(204, 205, 304));

// The answer announces 5 bytes that never follow a HEAD request. A client that waited for them
// would hang, while the announced length must still be reported.
TEST(HttpClient, HeadReturnsHeadersWithoutWaitingForABody) {
  TestHttpServer server([](const ReceivedRequest&) { return Reply{200, "OK", {}, "12345"}; });
  HttpClient client;
  const Response response = client.send({"HEAD", server.url("/")});
  EXPECT_EQ(server.requests().at(0).method, "HEAD");
  EXPECT_EQ(response.text(), "");
  EXPECT_EQ(only_named(response.headers, {"Content-Length"}), (HeaderList{{"Content-Length", "5"}}));
}

struct RefusedCase {
  Request request;
  std::string message;
};

// Each case must fail before a connection is used. A line break in a header value would start a
// second header, and a space in the method would break up the request line. The scheme is reported
// in lower case, so FILE and file give the same message.
TEST(HttpClient, RefusesWhatItMustNotSend) {
  TestHttpServer server(echo);
  const std::string url = server.url("/");
  const std::vector<RefusedCase> cases = {
      {{"GET", "file:///etc/passwd"}, "Unsupported URL scheme \"file\": only http and https are allowed"},
      {{"GET", "FILE:///etc/passwd"}, "Unsupported URL scheme \"file\": only http and https are allowed"},
      {{"GET", "ftp://127.0.0.1/x"}, "Unsupported URL scheme \"ftp\": only http and https are allowed"},
      {{"GET", "gopher://127.0.0.1/x"}, "Unsupported URL scheme \"gopher\": only http and https are allowed"},
      {{"GET", "no address"}, "Invalid URL"},
      {{"GET", ""}, "Invalid URL"},
      {{"GET", url, {{"Bad Name", "x"}}}, "Invalid header name: \"Bad Name\""},
      {{"GET", url, {{"X-Split", "a\r\nInjected: yes"}}}, "Invalid value for header X-Split"},
      {{"GE T", url}, "Invalid HTTP method"},
      {{"GET", url, {}, shell::make_memory_blob(std::string("body"))}, "A GET request cannot have a body"},
      {{"HEAD", url, {}, shell::make_memory_blob(std::string("body"))}, "A HEAD request cannot have a body"},
  };
  HttpClient client;
  for (const auto& c : cases) EXPECT_EQ(failure_of(client, c.request), c.message) << c.request.url;
  // One list covers all the cases: if a single one had been sent, it would show here.
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClient, ConnectionRefusedIsAClearError) {
  HttpClient client;
  const int port = testing::unused_port();
  // Only the start is compared, because libcurl's text goes on with details that vary from run to
  // run.
  EXPECT_THAT(failure_of(client, {"GET", "http://127.0.0.1:" + std::to_string(port) + "/"}),
              StartsWith("Failed to connect to 127.0.0.1 port " + std::to_string(port)));
}

TEST(HttpClient, OversizedBodyFails) {
  TestHttpServer server([](const ReceivedRequest&) { return Reply{200, "OK", {}, std::string(100, 'x')}; });
  HttpClientOptions options;
  // 100 bytes against a limit of 64: the request must fail as a whole, not return the first 64
  // bytes as if they were the full body.
  options.max_body_bytes = 64;
  HttpClient client(options);
  EXPECT_EQ(failure_of(client, {"GET", server.url("/")}), "Response body too large");
}

}  // namespace
}  // namespace pelio::net
