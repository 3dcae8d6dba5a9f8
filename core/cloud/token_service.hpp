#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "cloud/providers.hpp"
#include "cloud/sign_in.hpp"
#include "cloud/token_request.hpp"
#include "cloud/token_store.hpp"

namespace pelio::cloud {

// Milliseconds since the epoch; tests may move time.
using NowFunction = std::function<int64_t()>;
int64_t system_now_ms();

// Code exchange, refresh and the current access token of each provider,
// with the records kept in the keyring. One refresh at a time.
class TokenService {
 public:
  static constexpr int64_t kRefreshMarginMs = 60'000;

  TokenService(TokenStore& store, net::HttpClient& client, NowFunction now = system_now_ms);

  // Exchanges the sign-in's code and stores the record. An answer without
  // both tokens is a failed link: nothing is stored.
  TokenRecord exchange(const Provider& provider, const SignInResult& sign_in);
  // Throws "Not linked" when there is no record with a refresh token.
  TokenRecord refresh(const Provider& provider);
  // The access token, refreshed first when it expires within a minute.
  std::string valid_token(const Provider& provider);

 private:
  TokenRecord refresh_locked(const Provider& provider, const TokenRecord& current);
  void add_client_fields(const Provider& provider, Form& form) const;

  TokenStore& store_;
  net::HttpClient& client_;
  NowFunction now_;
  std::mutex mutex_;
};

}  // namespace pelio::cloud
