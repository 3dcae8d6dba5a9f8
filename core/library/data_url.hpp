#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelio::library {

// "data:<mime>;base64,<bytes>".
std::string make_data_url(std::string_view mime_type, std::string_view bytes);

struct DecodedImage {
  std::string mime_type;
  std::string bytes;
};

// The bytes of a base64 data URL whose type is one of image/jpeg,
// image/png, image/gif or image/webp; nullopt for anything else (another
// type, a link, damaged base64, no bytes).
std::optional<DecodedImage> decode_image_data_url(std::string_view url);

// Standard base64 (padding optional); nullopt on a character outside the
// alphabet.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace pelio::library
