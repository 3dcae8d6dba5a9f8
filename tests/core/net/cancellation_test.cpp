/*
 * Cancels requests by id while they wait for an answer, and before they are sent, against a local
 * server that answers late. The client tests run the request on another thread, wait until the
 * server has seen it and then cancel from the test's thread. The registry tests use the same rules
 * without a network: enter hands out a token for an id, and cancel marks the running ones or is
 * remembered for the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "net/cancellation.hpp"
#include "net/http_client.hpp"
#include "test_http_server.hpp"

namespace pelio::net {
namespace {

using namespace std::chrono_literals;
using testing::ReceivedRequest;
using testing::Reply;
using testing::TestHttpServer;

// Ten seconds is far longer than the two the tests wait, so a request to another target than
// /quick can end in time only by being cancelled.
Reply slow_reply(const ReceivedRequest& request) {
  Reply reply;
  reply.body = "late " + request.target;
  reply.delay = request.target == "/quick" ? 300ms : 10s;
  return reply;
}

// The outcome text of a request: its body, or its failure.
std::string outcome(HttpClient& client, Request request) {
  // The body is copied into a string while the temporary response still exists.
  try {
    return std::string(client.send(std::move(request)).text());
  } catch (const HttpError& error) {
    return error.what();
  }
}

// Polls for up to five seconds. A failed ASSERT leaves only this helper, so the calling test goes
// on after it.
void wait_for_requests(const TestHttpServer& server, size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (server.requests().size() < count && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  ASSERT_EQ(server.requests().size(), count);
}

TEST(Cancellation, StopsARequestWaitingForItsAnswer) {
  TestHttpServer server(slow_reply);
  HttpClient client;
  auto result = std::async(std::launch::async, [&] { return outcome(client, {"GET", server.url("/slow"), {}, nullptr, "r1"}); });
  // Without this wait the cancel could come before the request starts, which is the separate case
  // of an early cancel.
  wait_for_requests(server, 1);

  const auto cancelled_at = std::chrono::steady_clock::now();
  client.cancel("r1");
  // Checked before get(), which would otherwise block until the late answer arrived. The future is
  // declared after client and server, so its destructor waits for the thread while both still
  // exist.
  ASSERT_EQ(result.wait_for(2s), std::future_status::ready) << "the cancel did not stop the request";
  EXPECT_EQ(result.get(), "Request cancelled");
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled_at, 2s);
}

TEST(Cancellation, ACancelThatArrivesFirstStopsTheRequestBeforeItIsSent) {
  TestHttpServer server(slow_reply);
  HttpClient client;
  client.cancel("early");
  EXPECT_EQ(outcome(client, {"GET", server.url("/slow"), {}, nullptr, "early"}), "Request cancelled");
  // The message alone would not show whether the request had gone out; the empty list does.
  EXPECT_TRUE(server.requests().empty());
  // The remembered cancel is used up by the request it was meant for.
  EXPECT_EQ(outcome(client, {"GET", server.url("/quick"), {}, nullptr, "early"}), "late /quick");
}

TEST(Cancellation, OnlyTheNamedRequestStops) {
  TestHttpServer server(slow_reply);
  HttpClient client;
  auto slow = std::async(std::launch::async, [&] { return outcome(client, {"GET", server.url("/slow"), {}, nullptr, "a"}); });
  auto quick = std::async(std::launch::async, [&] { return outcome(client, {"GET", server.url("/quick"), {}, nullptr, "b"}); });
  // Both requests are at the server before the cancel, so one that stopped more than its own id
  // could reach the second, which is held back 300 ms.
  wait_for_requests(server, 2);
  client.cancel("a");
  EXPECT_EQ(slow.get(), "Request cancelled");
  EXPECT_EQ(quick.get(), "late /quick");
}

TEST(CancellationRegistry, RemembersABoundedNumberOfEarlyCancels) {
  CancellationRegistry registry;
  const size_t limit = CancellationRegistry::kRememberedEarlyCancels;
  // The loop runs to limit inclusive, one cancel more than is remembered, which pushes out id0 and
  // keeps the newest.
  for (size_t i = 0; i <= limit; ++i) registry.cancel("id" + std::to_string(i));
  EXPECT_FALSE(registry.enter("id0").token().cancelled());  // the oldest was let go
  EXPECT_TRUE(registry.enter("id" + std::to_string(limit)).token().cancelled());
  // A request without an id is not matched by the cancels remembered for others.
  EXPECT_FALSE(registry.enter("").token().cancelled());
}

TEST(CancellationRegistry, ACancelReachesEveryRunningRequestOfThatIdAndNoLaterOne) {
  CancellationRegistry registry;
  {
    // Both entries must stay alive until the cancel, since it reaches the requests that are
    // running then. They end with the block, and as the cancel found someone to stop, it is not
    // kept for the next request of that id.
    const auto first = registry.enter("same");
    const auto second = registry.enter("same");
    registry.cancel("same");
    EXPECT_TRUE(first.token().cancelled());
    EXPECT_TRUE(second.token().cancelled());
  }
  EXPECT_FALSE(registry.enter("same").token().cancelled());
}

}  // namespace
}  // namespace pelio::net
