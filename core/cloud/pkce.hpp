#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace pelio::cloud {

// Base64 with "-" and "_" for "+" and "/", without padding.
std::string b64url(std::string_view bytes);
// b64url of `count` bytes from the system's cryptographic random source.
std::string random_text(size_t count);
// b64url of the SHA-256 digest of the verifier's characters.
std::string pkce_challenge(std::string_view verifier);

// The secrets of one authorisation: kept in core, only the challenge and the
// state value leave the process (in the authorisation address).
struct PkceSet {
  std::string verifier;   // 64 characters
  std::string challenge;  // 43 characters
  std::string state;      // 16 characters
};
PkceSet make_pkce();

}  // namespace pelio::cloud
