// Caps the address space of the EPUB tests, so a parser that tries to
// allocate without bound fails its test (std::bad_alloc) instead of taking
// the machine's memory. Sanitizer runtimes reserve far more address space
// than they use and bring their own allocator limits, so they are left alone.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <new>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
#else
constexpr bool kUnderSanitizer = false;
#endif

// Far above what the tests need (their largest book is a few megabytes),
// far below what a runaway allocation asks for.
constexpr rlim_t kAddressSpaceCeiling = rlim_t{2} << 30;

const bool kCeilingSet = [] {
  if (kUnderSanitizer) return false;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= kAddressSpaceCeiling) return true;
  limit.rlim_cur = kAddressSpaceCeiling;
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::perror("memory ceiling");
  return true;
}();

TEST(EpubMemoryCeiling, ARunawayAllocationFailsInsteadOfTakingTheMachine) {
  if (kUnderSanitizer) GTEST_SKIP() << "the sanitizer's allocator limits apply";
  ASSERT_TRUE(kCeilingSet);
  EXPECT_THROW(std::vector<char>(size_t{3} << 30), std::bad_alloc);
}

}  // namespace
