#pragma once
#include <string>
#include <string_view>

namespace pelio::mobi {

// The markup of a KF8 book (AZW3), rebuilt from its skeleton and fragment
// indexes by libmobi, its parts joined in reading order. Throws MobiError
// when libmobi cannot read the book.
std::string kf8_markup(std::string_view bytes);

}  // namespace pelio::mobi
