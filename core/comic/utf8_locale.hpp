#pragma once
#include <locale.h>

namespace pelio::comic {

// Gives the calling thread a UTF-8 character type for as long as it lives.
// libarchive turns entry names (UTF-16 in 7-Zip, UTF-8 in RAR 5) into the
// current locale's character set, and under the C locale it cannot, so
// names outside ASCII would be lost. The process locale stays untouched.
class ScopedUtf8Locale {
 public:
  ScopedUtf8Locale();
  ~ScopedUtf8Locale();
  ScopedUtf8Locale(const ScopedUtf8Locale&) = delete;
  ScopedUtf8Locale& operator=(const ScopedUtf8Locale&) = delete;

 private:
  locale_t utf8_ = locale_t(0);
  locale_t previous_ = locale_t(0);
};

}  // namespace pelio::comic
