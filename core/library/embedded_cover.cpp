/*
 * Decodes an embedded picture and encodes it again, so the URL holds a JPEG whatever decodable
 * format the book stored.
 */
#include "library/embedded_cover.hpp"

#include "library/cover_image.hpp"
#include "library/data_url.hpp"

namespace pelio::library {

std::optional<std::string> embedded_cover_data_url(const std::optional<std::string>& picture) {
  if (!picture) return std::nullopt;
  const auto decoded = decode_image(*picture);
  if (!decoded) return std::nullopt;
  return make_data_url("image/jpeg", cover_jpeg(*decoded));
}

}  // namespace pelio::library
