#pragma once
#include <optional>
#include <string>

#include "cloud/token_request.hpp"

namespace pelio::cloud {

// Token records in the desktop's Secret Service keyring (libsecret), one
// secret per provider named "tokens:" + key. There is no fallback: without
// a keyring every call throws CloudError saying so. Thread-safe.
class TokenStore {
 public:
  std::optional<TokenRecord> load(const std::string& provider_key);
  void save(const std::string& provider_key, const TokenRecord& record);
  // Removes the record; true when there was one. Throws when the keyring
  // cannot be reached or refuses.
  bool erase(const std::string& provider_key);
};

}  // namespace pelio::cloud
