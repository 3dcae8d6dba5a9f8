// Caps the address space of the test process, so that input which makes a
// parser allocate from a size it read in the file fails the test with an
// allocation error instead of taking the machine down. Sanitizer builds
// reserve terabytes of shadow memory and go without the cap.
#include <sys/resource.h>

#include <cstdio>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PELIO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define PELIO_SANITIZED 1
#endif
#endif

constexpr rlim_t kCeilingBytes = rlim_t{3} << 30;

bool cap_address_space() {
#ifndef PELIO_SANITIZED
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= kCeilingBytes) return true;
  limit.rlim_cur = kCeilingBytes;
  if (setrlimit(RLIMIT_AS, &limit) != 0) {
    std::perror("memory ceiling");
    return false;
  }
#endif
  return true;
}

[[maybe_unused]] const bool capped = cap_address_space();

}  // namespace
