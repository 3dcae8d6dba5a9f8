/*
 * Turns the text of a backup into a checked BackupFile. read_backup bounds the text, parses it and
 * requires the marker, and failing any of these throws. Past them bad data costs only itself: a
 * field becomes null or a default, a list item is dropped, a book without a usable id is counted
 * as skipped. Books, folders and full texts go into fields for the database merge, the rest into
 * page_parts for the page. Books are read first because bookSubjects is gathered from the checked
 * entries.
 */
#include "backup/backup_reader.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "backup/json_limits.hpp"
#include "storage/book_file_store.hpp"
#include "storage/full_text_store.hpp"

namespace pelio::backup {
namespace {

// Limits count UTF-8 bytes, not characters. An id over its limit is refused, while names, labels
// and the voice are cut to theirs.
constexpr size_t kMaxIdBytes = 512;
constexpr size_t kMaxNameBytes = 2048;
constexpr size_t kMaxListNameBytes = 400;
constexpr size_t kMaxLabelBytes = 200;
constexpr size_t kMaxSubjectsPerBook = 100;
constexpr size_t kMaxCoverBytes = size_t{8} << 20;
constexpr size_t kMaxHashBytes = 128;
constexpr size_t kMaxVoiceBytes = 300;
// Whole numbers JavaScript holds exactly.
constexpr double kMaxWholeNumber = 9007199254740991.0;

const std::array<std::string_view, 4> kColours = {"yellow", "teal", "rose", "blue"};
const std::array<std::string_view, 3> kReadStatuses = {"want", "reading", "read"};
const std::array<std::string_view, 3> kThemes = {"light", "sepia", "dark"};
const std::array<std::string_view, 4> kHlStyles = {"fill", "line", "over", "box"};
const std::array<std::string_view, 2> kCoverModes = {"art", "real"};
const std::array<std::string_view, 2> kReadingStrip = {"on", "off"};
const std::array<std::string_view, 2> kStorageModes = {"local", "locate"};
const std::array<std::string_view, 4> kFontFamilies = {"Lora", "Georgia", "IBM Plex Sans", "monospace"};

struct Range {
  double min;
  double max;
};
// The ranges of the reading controls (the font size as keyboard zoom may set it).
constexpr Range kFontSize{11, 28};
constexpr Range kLineHeight{1.3, 2.2};
constexpr Range kMaxWidth{480, 900};

// Answers nullptr both for a missing name and for a value that is not an object, so callers need
// not check first. A member holding JSON null is found, which is why they still test the type.
const Json* member(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The text cut to `max` bytes at a character boundary (parsed JSON text is valid UTF-8).
std::string capped(std::string text, size_t max) {
  if (text.size() <= max) return text;
  while (max > 0 && is_continuation(text[max])) --max;
  // With "abé" (4 bytes) and max 3, text[3] is the second byte of "é", so max steps back to 2 and
  // "ab" remains.
  text.resize(max);
  return text;
}

// Non-empty text of a member, cut to `max` bytes; nullopt otherwise.
std::optional<std::string> text_of(const Json& object, std::string_view name, size_t max) {
  const Json* value = member(object, name);
  if (!value || !value->is_string() || value->get_ref<const std::string&>().empty()) return std::nullopt;
  return capped(value->get<std::string>(), max);
}

template <size_t N>
std::optional<std::string> token_of(const Json& object, std::string_view name, const std::array<std::string_view, N>& allowed) {
  const Json* value = member(object, name);
  if (!value || !value->is_string()) return std::nullopt;
  const auto& text = value->get_ref<const std::string&>();
  if (std::find(allowed.begin(), allowed.end(), text) == allowed.end()) return std::nullopt;
  return text;
}

Json or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// A finite whole number >= 0 held exactly, or the fallback.
int64_t count_of(const Json& object, std::string_view name, int64_t fallback) {
  const Json* value = member(object, name);
  if (!value || !value->is_number()) return fallback;
  const double number = value->get<double>();
  // Checked before the cast, since converting a double beyond the range of int64_t is undefined. A
  // fraction is cut, 12.9 to 12.
  if (!std::isfinite(number) || number < 0 || number > kMaxWholeNumber) return fallback;
  return static_cast<int64_t>(number);
}

bool is_hash_text(std::string_view text) {
  return !text.empty() && text.size() <= kMaxHashBytes &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; });
}

bool is_file_type(std::string_view text) {
  return !text.empty() && text.size() <= 10 &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)); });
}

// Keeps the first occurrence of each name, in order. Names are compared after the cut, so two long
// ones that differ only beyond it become one. max_items counts names kept, not items looked at.
Json name_list(const Json* value, size_t max_items, size_t max_bytes) {
  Json names = Json::array();
  if (!value || !value->is_array()) return names;
  std::set<std::string> seen;
  for (const auto& item : *value) {
    if (names.size() >= max_items) break;
    if (!item.is_string() || item.get_ref<const std::string&>().empty()) continue;
    std::string name = capped(item.get<std::string>(), max_bytes);
    if (seen.insert(name).second) names.push_back(std::move(name));
  }
  return names;
}

// Answers nullopt only when the entry is not an object or its id is unusable; another bad field
// falls back to null, a default or, for subjects, fewer names.
std::optional<Json> book_entry(const Json& raw) {
  if (!raw.is_object()) return std::nullopt;
  const Json* id = member(raw, "id");
  if (!id || !id->is_string()) return std::nullopt;
  const auto& id_text = id->get_ref<const std::string&>();
  // An overlong id is refused rather than cut, as a cut one could name another book.
  if (id_text.size() > kMaxIdBytes || !storage::is_valid_book_id(id_text)) return std::nullopt;

  const auto title = text_of(raw, "title", kMaxNameBytes);
  // Asks for one byte over the limit so that an overlong value stays recognisable: a hash of 200
  // ASCII letters is cut to 129 and then fails is_hash_text, where a cut at 128 would pass as a
  // whole hash. The file type does the same with 11 against 10.
  const auto hash = text_of(raw, "contentHash", kMaxHashBytes + 1);
  const auto type = text_of(raw, "fileType", 11);
  const Json* cover = member(raw, "cover");
  // The size is tested first, which spares the scan of an oversized picture. A cover is taken
  // whole or not at all, since cut base64 would be a damaged image.
  const bool good_cover = cover && cover->is_string() && cover->get_ref<const std::string&>().size() <= kMaxCoverBytes &&
                          is_image_data_url(cover->get_ref<const std::string&>());
  const Json* reopen = member(raw, "needsReopen");

  // Every field is set, to null if need be: merge_book indexes the const entry by each name in
  // kEntryFields, and nlohmann's const operator[] requires the key to exist.
  Json entry = Json::object();
  entry["id"] = id_text;
  entry["name"] = text_of(raw, "name", kMaxNameBytes).value_or(title.value_or(id_text));
  entry["title"] = or_null(title);
  entry["contentHash"] = hash && is_hash_text(*hash) ? Json(*hash) : Json(nullptr);
  entry["folder"] = or_null(text_of(raw, "folder", kMaxListNameBytes));
  entry["subjects"] = name_list(member(raw, "subjects"), kMaxSubjectsPerBook, kMaxListNameBytes);
  entry["fileType"] = type && is_file_type(*type) ? Json(*type) : Json(nullptr);
  entry["size"] = count_of(raw, "size", 0);
  entry["addedAt"] = count_of(raw, "addedAt", 0);
  entry["lastOpened"] = count_of(raw, "lastOpened", 0);
  entry["lastPage"] = std::max<int64_t>(1, count_of(raw, "lastPage", 1));
  entry["totalPages"] = count_of(raw, "totalPages", 0);
  entry["wordCount"] = count_of(raw, "wordCount", 0);
  entry["needsReopen"] = reopen && reopen->is_boolean() && reopen->get<bool>();
  entry["cover"] = good_cover ? *cover : Json(nullptr);
  entry["readStatus"] = or_null(token_of(raw, "readStatus", kReadStatuses));
  return entry;
}

bool has_usable_id(const Json& record) {
  const Json* id = member(record, "id");
  if (!id) return false;
  if (id->is_string()) return !id->get_ref<const std::string&>().empty() && id->get_ref<const std::string&>().size() <= kMaxIdBytes;
  return id->is_number() && std::isfinite(id->get<double>());
}

// Annotation records: objects with an id, otherwise as written.
Json record_list(const Json* value) {
  Json records = Json::array();
  if (!value || !value->is_array()) return records;
  for (const auto& item : *value) {
    if (item.is_object() && has_usable_id(item)) records.push_back(item);
  }
  return records;
}

Json saved_items(const Json* value) {
  Json items = Json::array();
  if (!value || !value->is_array()) return items;
  for (const auto& item : *value) {
    const Json* source = member(item, "source");
    if (source && source->is_string()) items.push_back(item);
  }
  return items;
}

Json labels(const Json* value) {
  Json result = Json::object();
  if (!value || !value->is_object()) return result;
  // Walks the known colours instead of the input's keys, so other keys are left out. An empty
  // label is kept.
  for (const auto colour : kColours) {
    const Json* label = member(*value, colour);
    if (label && label->is_string()) result[std::string(colour)] = capped(label->get<std::string>(), kMaxLabelBytes);
  }
  return result;
}

// The number as the settings map stores it, when it is a finite number in range.
Json number_setting(const Json& settings, std::string_view name, Range range) {
  const Json* value = member(settings, name);
  if (!value) return nullptr;
  // Stays NaN for a value that is neither number nor text, such as true, and the finite check
  // below then refuses it.
  double number = NAN;
  if (value->is_number()) {
    number = value->get<double>();
  } else if (value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    if (text.empty() || text.size() > 24) return nullptr;
    char* end = nullptr;
    number = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return nullptr;
  }
  if (!std::isfinite(number) || number < range.min || number > range.max) return nullptr;
  Json stored = Json(number);
  std::string text = stored.dump();
  // dump writes the double 18 as "18.0", which becomes "18" here; "1.5" has no such ending and
  // stays.
  if (text.size() > 2 && text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

Json settings_object(const Json* value) {
  static const Json kEmpty = Json::object();
  // A missing or malformed settings object reads as an empty one, which gives all ten fields as
  // null.
  const Json& settings = value && value->is_object() ? *value : kEmpty;
  Json result = Json::object();
  result["defaultStorage"] = or_null(token_of(settings, "defaultStorage", kStorageModes));
  result["coverMode"] = or_null(token_of(settings, "coverMode", kCoverModes));
  result["readingStrip"] = or_null(token_of(settings, "readingStrip", kReadingStrip));
  result["theme"] = or_null(token_of(settings, "theme", kThemes));
  result["fontSize"] = number_setting(settings, "fontSize", kFontSize);
  result["fontFamily"] = or_null(token_of(settings, "fontFamily", kFontFamilies));
  result["lineHeight"] = number_setting(settings, "lineHeight", kLineHeight);
  result["maxWidth"] = number_setting(settings, "maxWidth", kMaxWidth);
  result["ttsVoice"] = or_null(text_of(settings, "ttsVoice", kMaxVoiceBytes));
  result["hlStyle"] = or_null(token_of(settings, "hlStyle", kHlStyles));
  return result;
}

void read_books(const Json& document, BackupFile& backup) {
  const Json* books = member(document, "books");
  if (!books || !books->is_array()) return;
  std::set<std::string> seen;
  for (const auto& raw : *books) {
    auto entry = book_entry(raw);
    // The first entry with an id wins; later ones count as skipped.
    if (!entry || !seen.insert((*entry)["id"].get<std::string>()).second) {
      ++backup.skipped_books;
      continue;
    }
    backup.books.push_back(std::move(*entry));
  }
}

bool usable_key(const std::string& id) { return id.size() <= kMaxIdBytes && storage::is_valid_book_id(id); }

void read_book_folders(const Json& document, BackupFile& backup) {
  const Json* pairs = member(document, "bookFolders");
  if (!pairs || !pairs->is_object()) return;
  // The id need not be among the backup's books: set_missing_folders updates by id and changes
  // nothing where no record matches.
  for (const auto& [id, folder] : pairs->items()) {
    if (!usable_key(id) || !folder.is_string() || folder.get_ref<const std::string&>().empty()) continue;
    backup.book_folders.emplace_back(id, capped(folder.get<std::string>(), kMaxListNameBytes));
  }
}

void read_full_texts(const Json& document, BackupFile& backup) {
  const Json* texts = member(document, "fullTexts");
  if (!texts || !texts->is_object()) return;
  for (const auto& [id, text] : texts->items()) {
    if (!usable_key(id) || !text.is_string()) continue;
    // The limit is in UTF-16 units, the measure put_text stores as the length: most emoji count as
    // 2.
    backup.full_texts.emplace_back(id, storage::utf8_prefix_in_utf16_units(text.get<std::string>(), kMaxFullTextUnits));
  }
}

// Unites the books' subjects in order of first appearance. It needs checked entries, where
// book_entry has made "subjects" an array in each.
Json book_subjects(const std::vector<Json>& books) {
  Json names = Json::array();
  std::set<std::string> seen;
  for (const auto& book : books) {
    for (const auto& subject : book["subjects"]) {
      if (seen.insert(subject.get<std::string>()).second) names.push_back(subject);
    }
  }
  return names;
}

}  // namespace

// Checks the shape without decoding: a listed prefix in exactly this spelling, then base64 letters
// with at most two trailing "=". Other image types, SVG among them, are refused.
bool is_image_data_url(std::string_view url) {
  static constexpr std::array<std::string_view, 6> kPrefixes = {
      "data:image/jpeg;base64,", "data:image/jpg;base64,", "data:image/png;base64,",
      "data:image/gif;base64,",  "data:image/webp;base64,", "data:image/avif;base64,"};
  for (const auto prefix : kPrefixes) {
    if (!url.starts_with(prefix)) continue;
    const auto data = url.substr(prefix.size());
    if (data.empty()) return false;
    // For "QUI=" the last other character is at 2, so body is 3 and one "=" follows. With nothing
    // but "=", npos + 1 wraps to 0.
    const size_t body = data.find_last_not_of('=') + 1;
    if (data.size() - body > 2) return false;
    return std::all_of(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(body), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
    });
  }
  return false;
}

BackupFile read_backup(std::string_view text) {
  // Comes before the parse, which would build the whole tree in memory.
  check_json_limits(text);
  const Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) throw BackupError("The file is not valid JSON");
  const Json* marker = member(document, "_pelio");
  // Only the boolean true counts, not 1 or "true". An array or a bare value has no members and
  // ends here too.
  if (!marker || !marker->is_boolean() || !marker->get<bool>()) throw BackupError(std::string(kNotABackup));

  BackupFile backup;
  backup.version = count_of(document, "version", 0);
  backup.exported_at = text_of(document, "exportedAt", 64);
  read_books(document, backup);
  read_book_folders(document, backup);
  read_full_texts(document, backup);

  Json& parts = backup.page_parts;
  parts["highlights"] = record_list(member(document, "highlights"));
  parts["bookmarks"] = record_list(member(document, "bookmarks"));
  parts["hlLabels"] = labels(member(document, "hlLabels"));
  parts["allTags"] = name_list(member(document, "allTags"), SIZE_MAX, kMaxListNameBytes);
  parts["readingList"] = saved_items(member(document, "readingList"));
  parts["settings"] = settings_object(member(document, "settings"));
  parts["folders"] = name_list(member(document, "folders"), SIZE_MAX, kMaxListNameBytes);
  parts["subjects"] = name_list(member(document, "subjects"), SIZE_MAX, kMaxListNameBytes);
  parts["bookSubjects"] = book_subjects(backup.books);
  return backup;
}

}  // namespace pelio::backup
