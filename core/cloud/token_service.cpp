/*
 * Trades sign-in codes and refresh tokens for access tokens and keeps the latest record of each
 * provider in the store. Records are loaded afresh for each use rather than cached here.
 * Refreshing runs from load to save under one mutex, so threads that need a token at the same
 * moment don't each spend the same refresh token.
 */
#include "cloud/token_service.hpp"

#include <chrono>

#include "cloud/cloud_error.hpp"

namespace pelio::cloud {

int64_t system_now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TokenService::TokenService(TokenStore& store, net::HttpClient& client, NowFunction now)
    : store_(store), client_(client), now_(std::move(now)) {}

void TokenService::add_client_fields(const Provider& provider, Form& form) const {
  if (!provider.client_secret.empty()) form.emplace_back("client_secret", provider.client_secret);
  if (provider.public_client) form.emplace_back("scope", provider.scope);
}

TokenRecord TokenService::exchange(const Provider& provider, const SignInResult& sign_in) {
  Form form = {{"client_id", provider.client_id},
               {"code", sign_in.code},
               {"code_verifier", sign_in.verifier},
               {"grant_type", "authorization_code"},
               {"redirect_uri", sign_in.redirect_uri}};
  add_client_fields(provider, form);
  const std::string answer = oauth_token_request(client_, provider.token_url(), form);
  TokenRecord record = token_record_from_answer(answer, now_(), nullptr);
  // Locked only for the save; the network request above doesn't hold up other callers.
  std::lock_guard lock(mutex_);
  store_.save(provider.key, record);
  return record;
}

// The caller must hold mutex_, which is not recursive, so it isn't locked here.
TokenRecord TokenService::refresh_locked(const Provider& provider, const TokenRecord& current) {
  if (current.refresh_token.empty()) throw CloudError("Not linked");
  Form form = {{"client_id", provider.client_id},
               {"refresh_token", current.refresh_token},
               {"grant_type", "refresh_token"}};
  add_client_fields(provider, form);
  const std::string answer = oauth_token_request(client_, provider.token_url(), form);
  TokenRecord record = token_record_from_answer(answer, now_(), &current);
  // Saved before it is returned, because the provider may have replaced the refresh token and the
  // next refresh needs the new one.
  store_.save(provider.key, record);
  return record;
}

TokenRecord TokenService::refresh(const Provider& provider) {
  std::lock_guard lock(mutex_);
  const auto current = store_.load(provider.key);
  if (!current) throw CloudError("Not linked");
  return refresh_locked(provider, *current);
}

std::string TokenService::valid_token(const Provider& provider) {
  std::lock_guard lock(mutex_);
  auto current = store_.load(provider.key);
  if (!current) throw CloudError("Not linked");
  // With expires_at 1,000,000 the token is still returned at 940,000 and refreshed from 940,001
  // on. A caller that waited for the lock loads the renewed record and skips the refresh.
  if (now_() > current->expires_at - kRefreshMarginMs) return refresh_locked(provider, *current).access_token;
  return current->access_token;
}

}  // namespace pelio::cloud
