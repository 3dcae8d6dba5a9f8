/*
 * Follows a sign-in from the PKCE values and the authorisation address, through the redirect to
 * the loopback listener, to the token request and the record made from its answer. The steps are
 * tested one by one, and sign_in joins the browser part: it hands the address to a callback that
 * plays the browser, then waits for the redirect and gives the code, verifier and redirect
 * address. FakeCloud stands in for the provider. Its token answers are set one at a time, each
 * just before the request that uses it.
 */
#include "cloud/sign_in.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "browser.hpp"
#include "cloud/cloud_error.hpp"
#include "cloud/loopback_request.hpp"
#include "cloud/pkce.hpp"
#include "cloud/token_request.hpp"
#include "failure_of.hpp"
#include "fake_cloud.hpp"

namespace pelio::cloud {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using testing::FakeCloud;
using testing::failure_of;

// Expected both when a result carries the wrong state and when the time runs out after callers
// without the state were turned away.
constexpr const char* kIncomplete = "Sign-in did not complete \u2014 please try again";

// The loopback address the authorisation address sends the browser back to.
std::string redirect_of(const std::string& authorization) {
  // The address must contain this parameter, since a failed find is not handled. If no '&'
  // follows, the length is larger than what is left and substr takes everything to the end.
  const std::string name = "redirect_uri=";
  const size_t start = authorization.find(name) + name.size();
  return percent_decode(authorization.substr(start, authorization.find('&', start) - start));
}

// Something else on the machine calls the listener before the browser does.
void call_listener(const std::string& url) {
  // The listener speaks plain HTTP, which the client accepts for loopback only when this argument
  // is true.
  net::HttpClient client(cloud_http_options(true));
  client.send({"GET", url, {}, nullptr, {}});
}

TEST(Pkce, KnownVectorAndShapes) {
  // RFC 7636, appendix B.
  EXPECT_EQ(pkce_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  EXPECT_EQ(b64url(""), "");
  // In standard base64 these two bytes are "+/8=". The URL alphabet puts '-' and '_' for '+' and
  // '/', and the padding is left off, as it is for "abcd", which would otherwise end in "==".
  EXPECT_EQ(b64url("\xfb\xff"), "-_8");
  EXPECT_EQ(b64url("abcd"), "YWJjZA");
  const PkceSet one = make_pkce();
  const PkceSet two = make_pkce();
  EXPECT_THAT(one.verifier, MatchesRegex("[A-Za-z0-9_-]{64}"));
  EXPECT_THAT(one.state, MatchesRegex("[A-Za-z0-9_-]{16}"));
  EXPECT_EQ(one.challenge, pkce_challenge(one.verifier));
  // A SHA-256 digest has 32 bytes, which base64 writes as 43 characters and one '='; without
  // padding 43 remain.
  EXPECT_EQ(one.challenge.size(), 43u);
  EXPECT_NE(one.verifier, two.verifier);
  EXPECT_NE(one.state, two.state);
}

TEST(Providers, BuiltInsAreConfiguredAndSettingsOverride) {
  const auto built_in = providers_from_settings(nlohmann::json::object());
  ASSERT_EQ(built_in.size(), 2u);
  EXPECT_EQ(built_in[0].key, "gdrive");
  EXPECT_EQ(built_in[0].client_id.size(), 72u);
  EXPECT_EQ(built_in[0].client_secret.size(), 35u);
  EXPECT_EQ(built_in[0].auth_url(), "https://accounts.google.com/o/oauth2/v2/auth");
  EXPECT_EQ(built_in[1].client_id.size(), 36u);
  EXPECT_TRUE(built_in[0].configured() && built_in[1].configured());
  const auto changed = providers_from_settings(
      {{"pelio_cloud_onedrive_client_id", "PASTE_ID"}, {"pelio_cloud_gdrive_token_origin", "http://127.0.0.1:9"}});
  // The placeholder replaces the built-in id and makes the provider count as not configured.
  EXPECT_FALSE(changed[1].configured());
  // The setting replaces only the origin; the path "/token" is still added by the provider.
  EXPECT_EQ(changed[0].token_url(), "http://127.0.0.1:9/token");
}

TEST(AuthorizationUrl, CarriesTheNineParametersInOrder) {
  const Provider gdrive = providers_from_settings(nlohmann::json::object())[0];
  // The members are verifier, challenge and state. Only the last two may show up in the address:
  // the verifier stays back until the token request, where it proves that the same program started
  // the sign-in.
  const PkceSet pkce{"v", "chal", "st"};
  EXPECT_EQ(authorization_url(gdrive, "http://127.0.0.1:5000", pkce),
            "https://accounts.google.com/o/oauth2/v2/auth?client_id=" + url_encode(gdrive.client_id) +
                "&redirect_uri=http%3A%2F%2F127.0.0.1%3A5000&response_type=code"
                "&scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fdrive.file&code_challenge=chal"
                "&code_challenge_method=S256&access_type=offline&prompt=consent&state=st");
}

// The checks run in a fixed order: no result, wrong state, error, empty code. That is why
// "access_denied" with a forged state gives the general message, while with the right state the
// error is passed on even if a code came along.
TEST(AcceptedCode, StateIsCheckedBeforeTheErrorIsBelieved) {
  EXPECT_EQ(accepted_code(OAuthResult{"c", "", "s"}, "s"), "c");
  EXPECT_EQ(failure_of([] { accepted_code(std::nullopt, "s"); }), "Sign-in timed out");
  EXPECT_EQ(failure_of([] { accepted_code(OAuthResult{"", "access_denied", "forged"}, "s"); }), kIncomplete);
  EXPECT_EQ(failure_of([] { accepted_code(OAuthResult{"c", "", "forged"}, "s"); }), kIncomplete);
  EXPECT_EQ(failure_of([] { accepted_code(OAuthResult{"c", "access_denied", "s"}, "s"); }), "access_denied");
  EXPECT_EQ(failure_of([] { accepted_code(OAuthResult{"", "", "s"}, "s"); }), "No authorization code returned");
}

TEST(SignIn, BrowserRoundTripThroughTheFakeProvider) {
  FakeCloud cloud;
  const Provider gdrive = cloud.providers()[0];
  const SignInResult result = sign_in(gdrive, testing::follow_sign_in);
  EXPECT_EQ(result.code, "code-1");
  // The port differs from run to run, so only the shape is compared. The address is part of the
  // result because an OAuth token request has to repeat the one used for the authorisation.
  EXPECT_THAT(result.redirect_uri, MatchesRegex("http://127\\.0\\.0\\.1:[0-9]+"));
  EXPECT_EQ(result.verifier.size(), 64u);
}

TEST(SignIn, DeclinedAndTimedOut) {
  FakeCloud cloud;
  const Provider gdrive = cloud.providers()[0];
  cloud.decline_next_sign_in();
  EXPECT_EQ(failure_of([&] { sign_in(gdrive, testing::follow_sign_in); }), "access_denied");
  const LoopbackOptions short_wait{std::chrono::milliseconds(100), std::chrono::milliseconds(100)};
  // This browser callback does nothing, so no request reaches the listener and the 100 ms limit
  // ends the wait.
  EXPECT_EQ(failure_of([&] { sign_in(gdrive, [](const std::string&) {}, short_wait); }), "Sign-in timed out");
}

TEST(SignIn, RequestsWithoutOurStateAreTurnedAwayAndTheRealRedirectStillLinks) {
  FakeCloud cloud;
  const Provider gdrive = cloud.providers()[0];
  // The listener is already accepting when the callback runs. The two stray calls reach it first
  // and must not use up the sign-in, which then finishes with the real redirect.
  const SignInResult result = sign_in(gdrive, [](const std::string& url) {
    call_listener(redirect_of(url) + "/favicon.ico");
    call_listener(redirect_of(url) + "/?code=forged&state=forged");
    testing::follow_sign_in(url);
  });
  EXPECT_EQ(result.code, "code-1");

  // Here only a forged call arrives. The wait still runs its full 300 ms, but the message differs
  // from a plain timeout because somebody was turned away.
  const LoopbackOptions short_wait{std::chrono::milliseconds(300), std::chrono::milliseconds(100)};
  EXPECT_EQ(failure_of([&] {
              sign_in(gdrive, [](const std::string& url) { call_listener(redirect_of(url) + "/?code=forged"); }, short_wait);
            }),
            kIncomplete);
}

TEST(SignIn, ANewerSignInCancelsTheWait) {
  FakeCloud cloud;
  const Provider gdrive = cloud.providers()[0];
  SignInCancel cancel;
  auto waiting = std::async(std::launch::async, [&] {
    return failure_of([&] { sign_in(gdrive, [](const std::string&) {}, LoopbackOptions{}, &cancel); });
  });
  // The other thread may not have reached its wait yet, so the cancel must hold for a sign_in that
  // starts or registers later. The second half fixes that order by cancelling before the call. The
  // object is passed by pointer and has to outlive the sign-in, which get() ensures here.
  cancel.cancel();
  EXPECT_EQ(waiting.get(), "Sign-in cancelled");
  SignInCancel already;
  already.cancel();
  EXPECT_EQ(failure_of([&] { sign_in(gdrive, testing::follow_sign_in, LoopbackOptions{}, &already); }), "Sign-in cancelled");
}

TEST(TokenRequest, AnswersByStatus) {
  FakeCloud cloud;
  net::HttpClient client(cloud_http_options(true));
  const std::string url = cloud.providers()[0].token_url();
  // A 200 gives back the body unchanged. Any other status tested here throws a message made of the
  // status, a space and the body.
  cloud.answer_next_token({200, "OK", {{"Content-Type", "application/json"}}, R"({"access_token":"a"})"});
  EXPECT_EQ(oauth_token_request(client, url, {{"grant_type", "x"}}), R"({"access_token":"a"})");
  cloud.answer_next_token({400, "Bad Request", {}, R"({"error":"invalid_grant"})"});
  EXPECT_EQ(failure_of([&] { oauth_token_request(client, url, {}); }), R"(400 {"error":"invalid_grant"})");
  cloud.answer_next_token({401, "Unauthorized", {}, R"({"error":"invalid_client"})"});
  EXPECT_EQ(failure_of([&] { oauth_token_request(client, url, {}); }), R"(401 {"error":"invalid_client"})");
  // The redirect must not be followed, as that would send the form to another address. The body is
  // empty, so the message is "302 " with its trailing space.
  cloud.answer_next_token({302, "Found", {{"Location", "http://127.0.0.1:1/elsewhere"}}, ""});
  EXPECT_EQ(failure_of([&] { oauth_token_request(client, url, {}); }), "302 ");

  const auto requests = cloud.requests();
  EXPECT_EQ(requests.front().body, "grant_type=x");
  EXPECT_EQ(requests.front().values("Content-Type"), std::vector<std::string>{"application/x-www-form-urlencoded"});
  EXPECT_FALSE(requests.front().has("Origin"));
}

TEST(TokenRequest, PlainHttpOnlyToLoopback) {
  net::HttpClient strict(cloud_http_options(false));
  EXPECT_THAT(failure_of([&] { oauth_token_request(strict, "http://127.0.0.1:9/token", {}); }), HasSubstr("https"));
  net::HttpClient tests(cloud_http_options(true));
  // The permission covers loopback addresses only; a plain HTTP address on another host is still
  // refused.
  EXPECT_THAT(failure_of([&] { oauth_token_request(tests, "http://example.com/token", {}); }), HasSubstr("https"));
}

TEST(TokenAnswer, NeedsBothTokensOnFirstLink) {
  // expires_in is in seconds and the clock in milliseconds: 1000 + 100 * 1000 = 101'000. The null
  // pointer means there is no earlier record, so the answer itself must bring both tokens.
  EXPECT_EQ(token_record_from_answer(R"({"access_token":"a","refresh_token":"r","expires_in":100})", 1000, nullptr),
            (TokenRecord{"a", "r", 101'000}));
  // Without expires_in a lifetime of 3600 s is assumed, giving 3'600'000 from a clock at 0.
  EXPECT_EQ(token_record_from_answer(R"({"access_token":"a","refresh_token":"r"})", 0, nullptr).expires_at, 3'600'000);
  EXPECT_THAT(failure_of([] { token_record_from_answer(R"({"refresh_token":"r"})", 0, nullptr); }), HasSubstr("no access token"));
  EXPECT_THAT(failure_of([] { token_record_from_answer(R"({"access_token":"a"})", 0, nullptr); }), HasSubstr("no refresh token"));
  EXPECT_THAT(failure_of([] { token_record_from_answer("<html>", 0, nullptr); }), HasSubstr("not JSON"));
  // With an earlier record the answer may omit the refresh token, and "keep" is carried over. If
  // it brings a new one, as in the last check, the new one wins.
  const TokenRecord previous{"old", "keep", 5};
  EXPECT_EQ(token_record_from_answer(R"({"access_token":"new","expires_in":10})", 0, &previous), (TokenRecord{"new", "keep", 10'000}));
  EXPECT_EQ(token_record_from_answer(R"({"access_token":"new","refresh_token":"r2"})", 0, &previous).refresh_token, "r2");
}

}  // namespace
}  // namespace pelio::cloud
