/*
 * Pins the content hash of a book: 16 hex digits computed from the first 65,536 and the last 4,096
 * bytes. The fixed values matter because a change in sampling or in the digest would give the same
 * content another hash.
 */
#include "storage/content_hash.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelio::storage {
namespace {

std::vector<std::byte> pattern_bytes(size_t size) {
  // The bytes run 3, 10, 17 and so on, repeating after 251, a prime, so shifted blocks of a power
  // of two do not look alike.
  std::vector<std::byte> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::byte>((i * 7 + 3) % 251);
  return bytes;
}

std::optional<std::string> hash_of(std::string_view text) {
  return compute_content_hash(std::as_bytes(std::span(text.data(), text.size())));
}

TEST(ContentHash, KnownValues) {
  // Expected values from an independent SHA-256 of head + tail.
  const struct {
    size_t size;
    const char* hash;
  } cases[] = {
      {10, "6e297fead6904e4c"},       // the 10 bytes twice
      {5000, "1380549d28f8cae9"},     // head and tail overlap in part
      {70000, "37107479b8ab2295"},    // head and tail apart
      {1 << 20, "ed08e3dc6d2942ad"},  // 65,536 + 4,096 bytes of 1 MiB
  };
  EXPECT_EQ(hash_of("abc"), "bbb59da3af939f7a");
  for (const auto& c : cases) {
    const auto bytes = pattern_bytes(c.size);
    EXPECT_EQ(compute_content_hash(bytes), c.hash) << c.size << " bytes";
  }
}

TEST(ContentHash, NoBytesGiveNoHash) { EXPECT_EQ(compute_content_hash({}), std::nullopt); }

TEST(ContentHash, OnlyHeadAndTailCount) {
  auto bytes = pattern_bytes(1 << 20);
  const auto original = compute_content_hash(bytes);

  // Position 500,000 lies past the head's 65,536 bytes and before the tail, which starts at
  // 1,048,576 - 4,096 = 1,044,480.
  bytes[500000] ^= std::byte{0xFF};
  EXPECT_EQ(compute_content_hash(bytes), original) << "the middle is not sampled";

  bytes[bytes.size() - 1] ^= std::byte{0xFF};
  EXPECT_NE(compute_content_hash(bytes), original);
}

}  // namespace
}  // namespace pelio::storage
