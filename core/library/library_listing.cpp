#include "library/library_listing.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "library/auto_theme.hpp"
#include "util/ascii.hpp"

namespace pelio::library {
namespace {

std::uint64_t fnv1a(std::string_view text, std::uint64_t hash) {
  for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

std::string_view text_of(const Json& value) {
  return value.is_string() ? std::string_view(value.get_ref<const std::string&>()) : std::string_view();
}

// Cover texts run to tens of kilobytes; their length and tail tell versions
// apart without reading every byte of thousands of records.
std::uint64_t fingerprint(std::string_view text, std::uint64_t hash) {
  constexpr size_t kTail = 256;
  hash = fnv1a(std::to_string(text.size()), hash);
  return fnv1a(text.substr(text.size() > kTail ? text.size() - kTail : 0), hash);
}

std::string hex(std::uint64_t value) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) out[size_t(i)] = kDigits[value & 0xF];
  return out;
}

}  // namespace

bool looks_like_image_data_url(const Json& value) {
  constexpr std::array<std::string_view, 4> kPrefixes = {
      "data:image/jpeg;base64,", "data:image/png;base64,", "data:image/gif;base64,", "data:image/webp;base64,"};
  const std::string_view text = text_of(value);
  for (const auto prefix : kPrefixes)
    if (text.size() > prefix.size() && util::ascii_iequals(text.substr(0, prefix.size()), prefix)) return true;
  return false;
}

Json listing_entry(Json record) {
  if (!record.is_object()) return record;
  const Json none;
  const Json& cover = record.contains("cover") ? record["cover"] : none;
  const Json& custom = record.contains("customCover") ? record["customCover"] : none;
  const bool has_cover = looks_like_image_data_url(cover);
  const bool has_custom = looks_like_image_data_url(custom);
  const std::uint64_t version = fingerprint(text_of(custom), fingerprint(text_of(cover), 14695981039346656037ull));
  record.erase("cover");
  record.erase("customCover");
  record["hasCover"] = has_cover;
  record["hasCustomCover"] = has_custom;
  record["coverVersion"] = hex(version);
  const auto field = [&](const char* key) {
    const auto it = record.find(key);
    return it != record.end() ? std::string(text_of(*it)) : std::string();
  };
  record["autoTheme"] = automatic_theme(field("title"), field("name"), field("fileType"));
  return record;
}

Json listing_table(Json records) {
  Json columns = Json::array();
  Json rows = Json::array();
  for (auto& record : records) {
    Json entry = listing_entry(std::move(record));
    if (!entry.is_object()) continue;
    entry.erase("data");
    if (columns.empty())
      for (const auto& item : entry.items()) columns.push_back(item.key());
    Json row = Json::array();
    for (const auto& column : columns) {
      const auto it = entry.find(column.get_ref<const std::string&>());
      row.push_back(it != entry.end() ? std::move(*it) : Json());
    }
    rows.push_back(std::move(row));
  }
  return {{"columns", std::move(columns)}, {"rows", std::move(rows)}};
}

}  // namespace pelio::library
