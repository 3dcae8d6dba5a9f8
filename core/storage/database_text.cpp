/*
 * Moves the text into the UTF-8 converter and returns its result.
 */
#include "storage/database_text.hpp"

#include "util/utf.hpp"

namespace pelio::storage {

std::string database_text(std::string text) {
  return util::to_valid_utf8(std::move(text));
}

}  // namespace pelio::storage
