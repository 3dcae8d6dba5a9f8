#pragma once
#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace pelio::backup {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// The .pelio backup document: one JSON object, version 3.
constexpr int kFormatVersion = 3;
constexpr std::string_view kAppVersion = "Pelio Reader";
constexpr std::string_view kSettingsFile = "pelio-settings.json";
// Longest book text a backup carries, in UTF-16 code units (JavaScript
// characters): the start of the library's whole text.
constexpr size_t kMaxFullTextUnits = 500000;

// A backup file that cannot be read: not JSON, too large, too deep, or
// without the backup marker. The text is meant for the user.
class BackupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kNotABackup = "Not a valid .pelio file";

// The settings object of a backup: field, settings key, value when the key
// is absent (null when empty).
struct SettingField {
  std::string_view field;
  std::string_view key;
  std::string_view fallback;
};
inline constexpr std::array<SettingField, 10> kSettingFields = {{
    {"defaultStorage", "pelio_default_storage", ""},
    {"coverMode", "pelio_cover_mode", "art"},
    {"readingStrip", "pelio_reading_strip", "on"},
    {"theme", "pelio_theme", "light"},
    {"fontSize", "pelio_font_size", ""},
    {"fontFamily", "pelio_font_family", ""},
    {"lineHeight", "pelio_line_height", ""},
    {"maxWidth", "pelio_max_width", ""},
    {"ttsVoice", "pelio_tts_voice", ""},
    {"hlStyle", "pelio_hl_style", "fill"},
}};

// Settings keys of the lists the backup carries.
inline constexpr std::string_view kHighlightsKey = "pelio_highlights";
inline constexpr std::string_view kBookmarksKey = "pelio_bookmarks";
inline constexpr std::string_view kLabelsKey = "pelio_hl_labels";
inline constexpr std::string_view kTagsKey = "pelio_all_tags";
inline constexpr std::string_view kReadingListKey = "pelio_reading_list";
inline constexpr std::string_view kFoldersKey = "pelio_folders";
inline constexpr std::string_view kSubjectsKey = "pelio_subjects";

}  // namespace pelio::backup
