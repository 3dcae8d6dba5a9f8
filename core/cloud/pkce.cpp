/*
 * Makes the one-time values of an authorisation; random bytes and digests both end in the same
 * URL-safe text.
 */
#include "cloud/pkce.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "cloud/cloud_error.hpp"
#include "text/base64.hpp"

namespace pelio::cloud {

std::string b64url(std::string_view bytes) {
  std::string out = text::base64_encode(bytes);
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  return out;
}

std::string random_text(size_t count) {
  std::string bytes(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
    throw CloudError("The system's random source failed");
  return b64url(bytes);
}

std::string pkce_challenge(std::string_view verifier) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // EVP_Digest sets length to SHA-256's 32 bytes, and only those are encoded: 44 Base64 characters
  // less one of padding gives 43.
  if (EVP_Digest(verifier.data(), verifier.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw CloudError("SHA-256 is not available");
  return b64url(std::string_view(reinterpret_cast<const char*>(digest), length));
}

PkceSet make_pkce() {
  PkceSet set;
  // 48 bytes divide evenly by 3, so they give 64 characters without padding, within the 43 to 128
  // that PKCE allows.
  set.verifier = random_text(48);
  set.challenge = pkce_challenge(set.verifier);
  set.state = random_text(12);
  return set;
}

}  // namespace pelio::cloud
