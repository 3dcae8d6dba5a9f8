// Runs under tests/core/cloud/with-keyring.sh (a private session bus and an
// unlocked gnome-keyring), except NoKeyring.*, which runs with no bus at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "browser.hpp"
#include "cloud/cloud_error.hpp"
#include "cloud/sign_in.hpp"
#include "cloud/token_service.hpp"
#include "cloud/token_store.hpp"
#include "failure_of.hpp"
#include "fake_cloud.hpp"

namespace pelio::cloud {
namespace {

using ::testing::HasSubstr;
using testing::FakeCloud;
using testing::failure_of;

// Counts exact matches of "POST /token", each match adding 1. Comparing the count before and after
// a call shows whether a token came from the keyring or cost a request.
int token_calls(const FakeCloud& cloud) {
  int count = 0;
  for (const auto& call : cloud.calls()) count += call == "POST /token";
  return count;
}

TEST(Keyring, RecordsRoundTripPerProviderAndErase) {
  TokenStore store;
  store.save("gdrive", {"a1", "r1", 10});
  store.save("onedrive", {"a2", "r2", 20});
  // Saving under a key that already has a record replaces it: "a1" is gone, while the onedrive
  // record stays as it was.
  store.save("gdrive", {"a3", "r1", 30});
  EXPECT_EQ(store.load("gdrive"), (TokenRecord{"a3", "r1", 30}));
  EXPECT_EQ(store.load("onedrive"), (TokenRecord{"a2", "r2", 20}));
  EXPECT_TRUE(store.erase("gdrive"));
  EXPECT_EQ(store.load("gdrive"), std::nullopt);
  // The result of erase tells whether a record was there, so removing the same one twice gives
  // true, then false.
  EXPECT_FALSE(store.erase("gdrive"));
  EXPECT_TRUE(store.erase("onedrive"));
}

// Members are initialised in the order they are declared, and that order matters: gdrive reads its
// origins from the running cloud, and tokens is built from store and client. The clock is a lambda
// that reads now, so a test moves time by assigning to now.
struct ServiceFixture : ::testing::Test {
  FakeCloud cloud;
  Provider gdrive = cloud.providers()[0];
  TokenStore store;
  net::HttpClient client{cloud_http_options(true)};
  int64_t now = 1'000'000;
  TokenService tokens{store, client, [this] { return now; }};

  // The keyring outlives the fixture. Without this a record saved by one test would still be there
  // when the next expects nullopt.
  void TearDown() override { store.erase("gdrive"); }
};

TEST_F(ServiceFixture, LinkStoresTheTokensInTheKeyring) {
  const TokenRecord record = tokens.exchange(gdrive, sign_in(gdrive, testing::follow_sign_in));
  // The clock stands at 1'000'000 ms and the token lasts 3'599'000 ms more, so the stored expiry
  // is 4'599'000.
  EXPECT_EQ(record, (TokenRecord{cloud.access_token(), "refresh-1", now + 3'599'000}));
  EXPECT_EQ(store.load("gdrive"), record);
  EXPECT_EQ(tokens.valid_token(gdrive), cloud.access_token());
  // Still the one request made by exchange: valid_token answered from the stored record.
  EXPECT_EQ(token_calls(cloud), 1);
  // The exchange proved the verifier, and the secret went to the provider.
  const std::string exchange = cloud.requests().back().body;
  EXPECT_THAT(exchange, HasSubstr("code_verifier="));
  EXPECT_THAT(exchange, HasSubstr("client_secret=" + url_encode(gdrive.client_secret)));
}

TEST_F(ServiceFixture, TokenNearExpiryIsRefreshedFirstAndKeepsItsRefreshToken) {
  tokens.exchange(gdrive, sign_in(gdrive, testing::follow_sign_in));
  const std::string first = cloud.access_token();
  // Moves the clock to 4'569'000, which is 30 s before the expiry. The token has not run out yet,
  // but it is close enough that valid_token must replace it.
  now = store.load("gdrive")->expires_at - 30'000;
  const std::string second = tokens.valid_token(gdrive);
  EXPECT_NE(second, first);
  EXPECT_EQ(second, cloud.access_token());
  EXPECT_EQ(token_calls(cloud), 2);
  // The new lifetime counts from the moved clock: 4'569'000 + 3'599'000 = 8'168'000. The refresh
  // token is still the one from the link.
  EXPECT_EQ(store.load("gdrive"), (TokenRecord{second, "refresh-1", now + 3'599'000}));
  EXPECT_EQ(tokens.valid_token(gdrive), second);
  EXPECT_EQ(token_calls(cloud), 2);
}

TEST_F(ServiceFixture, AnswerWithoutBothTokensIsAFailedLink) {
  // Only the token answer is replaced. The browser part before it succeeds, so the failure comes
  // from the exchange, and nothing may be stored after it.
  cloud.answer_next_token({200, "OK", {}, R"({"access_token":"only-access","expires_in":3600})"});
  EXPECT_THAT(failure_of([&] { tokens.exchange(gdrive, sign_in(gdrive, testing::follow_sign_in)); }),
              HasSubstr("no refresh token"));
  EXPECT_EQ(store.load("gdrive"), std::nullopt);
  cloud.answer_next_token({400, "Bad Request", {}, R"({"error":"invalid_grant"})"});
  EXPECT_EQ(failure_of([&] { tokens.exchange(gdrive, sign_in(gdrive, testing::follow_sign_in)); }),
            R"(400 {"error":"invalid_grant"})");
  EXPECT_EQ(store.load("gdrive"), std::nullopt);
  EXPECT_EQ(failure_of([&] { tokens.valid_token(gdrive); }), "Not linked");
}

TEST(NoKeyring, EveryUseSaysSoAndNothingFallsBack) {
  TokenStore store;
  // Each operation has to throw. A quiet return from save would leave the user believing that the
  // link was kept.
  EXPECT_THAT(failure_of([&] { store.save("gdrive", {"a", "r", 1}); }), HasSubstr("No keyring available: "));
  EXPECT_THAT(failure_of([&] { store.load("gdrive"); }), HasSubstr("No keyring available: "));
  EXPECT_THAT(failure_of([&] { store.erase("gdrive"); }), HasSubstr("Could not remove the sign-in from the keyring: "));
}

}  // namespace
}  // namespace pelio::cloud
