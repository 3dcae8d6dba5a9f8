/*
 * Exercises http_fetch and http_cancel as their callers do, with JSON arguments in and JSON
 * results out, mostly against a real server on the loopback address. Bodies do not travel inside
 * the JSON: a test puts the request body in the context's blob store and passes its id, then reads
 * the response body through the id in the result. Errors surface as exceptions, and the tests
 * compare their text word for word, so a changed message needs a changed test. The request id
 * given to a fetch is what a later cancel uses to find it.
 */
#include "net/net_commands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "test_http_server.hpp"

namespace pelio::net {
namespace {

using namespace std::chrono_literals;
using shell::Json;
using testing::ReceivedRequest;
using testing::Reply;
using testing::TestHttpServer;

class NetCommands : public ::testing::Test {
 protected:
  NetCommands() { register_net_commands(registry, context); }

  // Turns the outcome into text, so one comparison covers both a wrong message and an unexpected
  // success. It catches on the calling thread, which lets the cancel test run it inside a
  // std::async task.
  std::string failure_of(const std::string& command, const Json& args) {
    try {
      registry.invoke(command, args);
    } catch (const std::exception& error) {
      return error.what();
    }
    return "(no failure)";
  }

  static shell::AppPaths scratch_paths() {
    const auto root = std::filesystem::temp_directory_path() / "pelio-net-test";
    return {root / "data", root / "config", root / "books", root / "print"};
  }

  // Declared before the registry and so destroyed after it: the context outlives the commands
  // registered with it.
  shell::CoreContext context{scratch_paths()};
  shell::CommandRegistry registry;
};

TEST_F(NetCommands, FetchSendsBlobBodyAndReturnsTheResponseWithABlob) {
  TestHttpServer server([](const ReceivedRequest& request) {
    return Reply{202, "Taken", {{"X-Seen", request.values("X-Token").at(0)}, {"X-Seen", "again"}}, request.body + "!"};
  });
  // The explicit length keeps the zero byte: 3 + 1 + 3 = 7. Without it the string would end at
  // "bin" and the test would not cover binary bodies.
  const std::string body("bin\0ary", 7);
  // The header pairs are spelled with Json::array because a plain braced list of text pairs
  // becomes an object, as this outer list does. An object could not hold the same header name
  // twice.
  const Json args = {{"requestId", 7},
                     {"method", "POST"},
                     {"url", server.url("/up")},
                     {"headers", Json::array({Json::array({"X-Token", "t"}), Json::array({"Content-Type", "a/b"})})},
                     {"bodyBlobId", context.blobs.add(shell::make_memory_blob(body))}};
  const Json result = registry.invoke("http_fetch", args);

  const ReceivedRequest received = server.requests().at(0);
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.body, body);
  EXPECT_EQ(received.values("Content-Type"), std::vector<std::string>{"a/b"});
  EXPECT_EQ(result["status"], 202);
  EXPECT_EQ(result["statusText"], "Taken");
  EXPECT_EQ(result["url"], server.url("/up"));
  // The server adds headers of its own, such as Content-Length, so the check picks out X-Seen.
  // Both entries must survive separately and in the order sent.
  Json seen = Json::array();
  for (const Json& header : result["headers"])
    if (header[0] == "X-Seen") seen.push_back(header);
  EXPECT_EQ(seen, Json::parse(R"([["X-Seen","t"],["X-Seen","again"]])"));
  EXPECT_EQ(context.blobs.get(result["bodyBlobId"])->view(), body + "!");
}

TEST_F(NetCommands, FetchWithoutBodyOrHeadersIsAPlainGet) {
  TestHttpServer server([](const ReceivedRequest&) { return Reply{204, "No Content", {}, ""}; });
  // The request id is text here and a number in the other tests; both forms are accepted.
  const Json result = registry.invoke("http_fetch", {{"requestId", "r"}, {"method", "GET"}, {"url", server.url("/")}});
  EXPECT_EQ(server.requests().at(0).method, "GET");
  EXPECT_EQ(result["status"], 204);
  // An empty response still gets a blob, so callers can look up bodyBlobId without a special case.
  EXPECT_EQ(context.blobs.get(result["bodyBlobId"])->size(), 0u);
}

TEST_F(NetCommands, HeadersAndStatusTextCrossAsByteStrings) {
  // The page's header text has one character per byte (U+0000..U+00FF).
  TestHttpServer server([](const ReceivedRequest& request) {
    // A hex escape runs on through all hex digits that follow. Here the next characters are "s" or
    // the end of the text, so each escape stays one byte.
    return Reply{200, "Tr\xe8s bien", {{"X-Back", request.values("X-Name").at(0)}, {"X-Latin", "caf\xe9"}}, ""};
  });
  const Json result = registry.invoke(
      "http_fetch", {{"url", server.url("/")}, {"headers", Json::array({Json::array({"X-Name", "\u00e9t\u00e9"})})}});
  // The JSON text holds U+00E9, which is two bytes in UTF-8, but the wire must carry the single
  // byte E9. The response makes the same trip backwards.
  EXPECT_EQ(server.requests().at(0).values("X-Name"), std::vector<std::string>{"\xe9t\xe9"});
  EXPECT_EQ(result["statusText"], "Tr\u00e8s bien");
  Json named = Json::array();
  for (const Json& header : result["headers"])
    if (header[0] == "X-Back" || header[0] == "X-Latin") named.push_back(header[1]);
  EXPECT_EQ(named, Json::array({"\u00e9t\u00e9", "caf\u00e9"}));
  // U+20AC does not fit in one byte, so the fetch fails instead of sending altered text.
  EXPECT_EQ(failure_of("http_fetch", {{"url", server.url("/")}, {"headers", Json::array({Json::array({"X-Euro", "\u20ac"})})}}),
            "Header X-Euro has a character above U+00FF");
}

TEST_F(NetCommands, CancelStopsAFetchByItsRequestId) {
  // The reply is held back for 10 seconds, far beyond the 2 seconds allowed below, so a fetch that
  // ends in time was ended by the cancel.
  TestHttpServer server([](const ReceivedRequest&) { return Reply{200, "OK", {}, "late", 10s}; });
  auto fetch = std::async(std::launch::async, [&] {
    return failure_of("http_fetch", {{"requestId", 42}, {"method", "GET"}, {"url", server.url("/")}});
  });
  while (server.requests().empty()) std::this_thread::sleep_for(5ms);
  // The server records a request before it starts the delay, so at this point the fetch is known
  // to be waiting for its answer.
  EXPECT_EQ(registry.invoke("http_cancel", {{"requestId", 42}}), nullptr);
  ASSERT_EQ(fetch.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(fetch.get(), "Request cancelled");
  EXPECT_EQ(registry.find("http_cancel")->thread, shell::CommandThread::Main);
}

TEST_F(NetCommands, BadArgumentsAreNamed) {
  const Json pair = Json::array({"A", "b"});
  const std::vector<std::pair<Json, std::string>> cases = {
      {{{"method", "GET"}}, "Missing argument: url"},
      {{{"url", "http://127.0.0.1/"}, {"headers", "A: b"}},
       "Argument headers must be a list of [name, value] pairs of text"},
      {{{"url", "http://127.0.0.1/"}, {"headers", Json::array({Json::array({"A"})})}},
       "Argument headers must be a list of [name, value] pairs of text"},
      {{{"url", "http://127.0.0.1/"}, {"headers", Json::array({Json::array({"A", 1})})}},
       "Argument headers must be a list of [name, value] pairs of text"},
      {{{"url", "http://127.0.0.1/"}, {"bodyBlobId", "nope"}}, "Unknown blob: nope"},
      {{{"url", "http://127.0.0.1/"}, {"requestId", Json::array()}},
       "Argument requestId must be text or a whole number"},
      {{{"url", "file:///etc/passwd"}}, "Unsupported URL scheme \"file\": only http and https are allowed"},
  };
  // The dumped arguments tell which row failed, since several rows expect the same message.
  for (const auto& [args, message] : cases) EXPECT_EQ(failure_of("http_fetch", args), message) << args.dump();
  // A fetch may leave out its request id, but a cancel has nothing to look for without one.
  EXPECT_EQ(failure_of("http_cancel", Json::object()), "Missing argument: requestId");
}

}  // namespace
}  // namespace pelio::net
