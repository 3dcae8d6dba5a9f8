/*
 * Turns names from a bundle or a title into plain file names. One table pairs book types with
 * extensions and serves both the type check and the test whether a claimed extension fits. A
 * claimed name is cut to its last component, stripped, shortened and only then given an extension
 * if it needs one, so the extension is never cut off.
 */
#include "bundle/book_names.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "util/ascii.hpp"
#include "util/utf.hpp"

namespace pelio::bundle {
namespace {

// Each book type with the extensions that open as it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kExtensions{{
    {"pdf", "pdf"},   {"epub", "epub"}, {"txt", "txt"},   {"docx", "docx"}, {"docx", "doc"},  {"mobi", "mobi"},
    {"mobi", "azw"},  {"mobi", "azw3"}, {"fb2", "fb2"},   {"cbz", "cbz"},   {"cbz", "cbr"},   {"cbz", "cb7"},
    {"html", "html"}, {"html", "htm"},  {"md", "md"},
}};

constexpr size_t kMaxTitleChars = 40;
constexpr size_t kMaxNameBytes = 180;

// The extension may be in any case, the type must match exactly: "CBR" opens as "cbz".
bool opens_as(std::string_view extension, std::string_view type) {
  const std::string lower = util::ascii_lower(extension);
  return std::ranges::any_of(kExtensions, [&](const auto& pair) { return pair.first == type && pair.second == lower; });
}

std::string_view last_component(std::string_view path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Control characters (and bidirectional formatting ones) dropped, so a name
// cannot disguise its extension.
std::string printable(std::string_view text) {
  std::u16string units = util::utf8_to_utf16(util::sanitize_utf8(text));
  // All the units dropped lie outside the surrogate range, so no pair is split.
  std::erase_if(units, [](char16_t unit) {
    return unit < 0x20 || unit == 0x7f || (unit >= 0x202a && unit <= 0x202e) || (unit >= 0x2066 && unit <= 0x2069) ||
           unit == 0x200e || unit == 0x200f;
  });
  return util::utf16_to_utf8(units);
}

}  // namespace

bool is_book_type(std::string_view type) {
  return std::ranges::any_of(kExtensions, [&](const auto& pair) { return pair.first == type; });
}

std::string book_entry_name(std::string_view type) { return "book." + std::string(type); }

std::string plain_book_name(std::string_view claimed, std::string_view type) {
  std::string name = printable(last_component(claimed));
  while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(0, 1);
  // The cut counts bytes and may fall inside a character, hence the repair. An extension added
  // below comes on top of the limit.
  if (name.size() > kMaxNameBytes) name = util::to_valid_utf8(name.substr(0, kMaxNameBytes));
  if (name.empty()) return book_entry_name(type);
  // Only the last extension counts: "a.pdf.exe" as "pdf" becomes "a.pdf.exe.pdf".
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && opens_as(std::string_view(name).substr(dot + 1), type)) return name;
  return name + "." + std::string(type);
}

std::string bundle_file_name(std::string_view title) {
  const std::u16string units = util::utf8_to_utf16(util::sanitize_utf8(title.empty() ? "book" : title));
  std::string name;
  for (const char16_t unit : units) {
    // Each unit adds exactly one byte, so the size is also the number of units taken; "My Book 2"
    // gives "my-book-2.pel".
    if (name.size() == kMaxTitleChars) break;
    const bool kept = unit < 0x80 && std::isalnum(static_cast<unsigned char>(unit));
    name += kept ? static_cast<char>(std::tolower(static_cast<unsigned char>(unit))) : '-';
  }
  return name + ".pel";
}

}  // namespace pelio::bundle
