#include "storage/database_text.hpp"

#include "util/utf.hpp"

namespace pelio::storage {

std::string database_text(std::string text) {
  return util::is_valid_utf8(text) ? std::move(text) : util::sanitize_utf8(text);
}

}  // namespace pelio::storage
