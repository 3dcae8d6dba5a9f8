#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "cloud/token_request.hpp"

namespace pelio::cloud {

class KeyringCalls;

// Token records in the desktop's Secret Service keyring (libsecret), one
// secret per provider named "tokens:" + key. There is no fallback: without
// a keyring every call throws CloudError saying so. Each call is limited in
// time: a keyring that does not answer within `limit` (or before
// `cancel_all`) gives "The keyring did not answer". Thread-safe.
class TokenStore {
 public:
  // Long enough for the user to answer the keyring's unlock prompt.
  static constexpr std::chrono::milliseconds kDefaultLimit{30'000};

  explicit TokenStore(std::chrono::milliseconds limit = kDefaultLimit);
  TokenStore(const TokenStore&) = delete;
  TokenStore& operator=(const TokenStore&) = delete;
  ~TokenStore();

  std::optional<TokenRecord> load(const std::string& provider_key);
  void save(const std::string& provider_key, const TokenRecord& record);
  // Removes the record; true when there was one. Throws when the keyring
  // cannot be reached or refuses.
  bool erase(const std::string& provider_key);
  // Ends every running call now and every later one at its start (the
  // application is closing).
  void cancel_all();

 private:
  std::unique_ptr<KeyringCalls> calls_;
};

}  // namespace pelio::cloud
