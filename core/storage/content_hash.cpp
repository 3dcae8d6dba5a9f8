/*
 * Hashes the start and the end of a book's bytes in one SHA-256 run and keeps the first half of
 * neither part separately, only one short hex string for both. The digest context is freed on each
 * return path by its owner.
 */
#include "storage/content_hash.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace pelio::storage {
namespace {

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

constexpr size_t kHexDigits = 16;

// Each pass adds two digits, so 16 digits read 8 digest bytes; the final cut matters for an odd
// count. The digest must hold at least half as many bytes as `digits`.
std::string to_hex(const unsigned char* digest, size_t digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; hex.size() < digits; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex.substr(0, digits);
}

}  // namespace

std::optional<std::string> compute_content_hash(std::span<const std::byte> bytes) {
  if (bytes.empty()) return std::nullopt;
  const auto head = bytes.first(std::min(bytes.size(), kContentHashHeadBytes));
  // For 70000 bytes the head is 0 to 65535 and the tail starts at 65904, so a change in the 368
  // bytes between them leaves the hash the same.
  const auto tail = bytes.last(std::min(bytes.size(), kContentHashTailBytes));

  DigestContext context(EVP_MD_CTX_new());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The last test makes sure that to_hex reads only bytes the digest has filled.
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), head.data(), head.size()) != 1 ||
      EVP_DigestUpdate(context.get(), tail.data(), tail.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length * 2 < kHexDigits) {
    return std::nullopt;
  }
  return to_hex(digest, kHexDigits);
}

}  // namespace pelio::storage
