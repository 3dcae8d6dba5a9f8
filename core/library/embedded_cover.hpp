#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelio::library {

// The cover data URL of a picture a book carries inside it (a MOBI cover
// record, a FictionBook coverpage): a 200 x 280 JPEG, filled and cropped
// like every extracted cover. nullopt when there is no picture or it does
// not decode.
std::optional<std::string> embedded_cover_data_url(const std::optional<std::string>& picture);

}  // namespace pelio::library
