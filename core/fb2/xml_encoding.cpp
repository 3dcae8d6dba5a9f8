/*
 * Picks a source encoding for an XML book's raw bytes and returns the text as UTF-8. A byte-order
 * mark is checked first, then the declared name, then a guess from letter counts. Named encodings
 * go through ICU by way of UTF-16, and a failed conversion is a nullopt that lets control fall
 * through to text::decode_text_bytes at the end. The functions share no state.
 */
#include "fb2/xml_encoding.hpp"

#include <unicode/ucnv.h>

#include <cctype>
#include <iostream>
#include <memory>

#include "text/text_decoding.hpp"
#include "util/ascii.hpp"
#include "util/utf.hpp"

namespace pelio::fb2 {
namespace {

// Lets unique_ptr close the converter on the early error returns as well as the normal one.
struct ConverterClose {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

bool has_byte_order_mark(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

std::optional<std::string> convert_to_utf8(std::string_view bytes, const std::string& encoding) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterClose> converter(ucnv_open(encoding.c_str(), &status));
  if (U_FAILURE(status) || !converter) return std::nullopt;
  // Two UTF-16 units per input byte plus 16 spare, so 100 bytes get 216 units. Output that still
  // does not fit makes ICU report an error, which becomes nullopt below.
  std::u16string utf16(bytes.size() * 2 + 16, u'\0');
  const int32_t length = ucnv_toUChars(converter.get(), utf16.data(), int32_t(utf16.size()), bytes.data(),
                                       int32_t(bytes.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  utf16.resize(size_t(length));
  return util::utf16_to_utf8(utf16);
}

// The single-byte encoding of an undeclared book that is not UTF-8. Most
// such books are Russian: in windows-1251 their letters are bytes from 0xC0
// up. A Western European text in windows-1252 is mostly ASCII letters with
// a few accented ones in that range. Only text outside tags counts.
const char* undeclared_encoding(std::string_view bytes) {
  size_t ascii_letters = 0;
  size_t high_letters = 0;
  bool in_tag = false;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // '<' enters a tag and '>' leaves it; the '>' itself goes on to the counts but is no letter.
    if (byte == '<' || byte == '>') in_tag = byte == '<';
    if (in_tag) continue;
    if (byte >= 0xC0) ++high_letters;
    else if (std::isalpha(byte)) ++ascii_letters;
  }
  // High bytes must be at least 30% of the letters: 3 high and 7 ASCII give 30 >= 30 and
  // windows-1251, 2 and 8 give 20 >= 30 and windows-1252. Text without letters compares 0 >= 0 and
  // gets windows-1251.
  return high_letters * 10 >= (high_letters + ascii_letters) * 3 ? "windows-1251" : "windows-1252";
}

}  // namespace

std::optional<std::string> declared_encoding(std::string_view bytes) {
  if (!bytes.starts_with("<?xml")) return std::nullopt;
  // Without a closing "?>", find returns npos and the search below covers the whole input.
  const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
  const size_t key = declaration.find("encoding");
  if (key == std::string_view::npos) return std::nullopt;
  const size_t quote = declaration.find_first_of("\"'", key);
  if (quote == std::string_view::npos) return std::nullopt;
  // The closing quote must be the same character as the opening one.
  const size_t close = declaration.find(declaration[quote], quote + 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string name(declaration.substr(quote + 1, close - quote - 1));
  if (name.empty()) return std::nullopt;
  return name;
}

std::string xml_to_utf8(std::string_view bytes) {
  if (has_byte_order_mark(bytes)) return text::decode_text_bytes(bytes);
  const auto encoding = declared_encoding(bytes);
  if (encoding) {
    const std::string lower = util::ascii_lower(*encoding);
    if (lower != "utf-8" && lower != "utf8") {
      if (auto converted = convert_to_utf8(bytes, *encoding)) return std::move(*converted);
    }
  }
  // A declared encoding that ICU could not convert skips this guess and goes straight to the final
  // decode.
  if (!encoding && !util::is_valid_utf8(bytes)) {
    const char* fallback = undeclared_encoding(bytes);
    if (auto converted = convert_to_utf8(bytes, fallback)) {
      std::cerr << "[fb2] no encoding declared and the bytes are not UTF-8: read as " << fallback << '\n';
      return std::move(*converted);
    }
  }
  return text::decode_text_bytes(bytes);
}

}  // namespace pelio::fb2
