#include "comic/utf8_locale.hpp"

#include <initializer_list>

namespace pelio::comic {

ScopedUtf8Locale::ScopedUtf8Locale() {
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    utf8_ = newlocale(LC_CTYPE_MASK, name, locale_t(0));
    if (utf8_ != locale_t(0)) break;
  }
  // Without any UTF-8 locale installed the names stay as libarchive gives them.
  if (utf8_ != locale_t(0)) previous_ = uselocale(utf8_);
}

ScopedUtf8Locale::~ScopedUtf8Locale() {
  if (utf8_ == locale_t(0)) return;
  uselocale(previous_);
  freelocale(utf8_);
}

}  // namespace pelio::comic
