/*
 * Rebuilds the sender's annotations by copying accepted fields into new values, so unknown keys
 * fall away by themselves. Highlights and bookmarks go through valid_records, where one bad field
 * rejects the whole record and adds to the skipped count. Labels, style and chapters are handled
 * more leniently: a bad field is dropped or replaced by a default and not counted. The analysis's
 * `nlp` object is the exception to field-by-field copying and is passed on whole.
 */
#include "bundle/sandbox_records.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string_view>

namespace pelio::bundle {
namespace {

constexpr std::array<std::string_view, 4> kColours{"yellow", "teal", "rose", "blue"};
constexpr std::array<std::string_view, 4> kStyles{"fill", "line", "over", "box"};

bool one_of(const auto& list, std::string_view value) { return std::ranges::find(list, value) != list.end(); }

// Records keep an id for listing; integration gives them fresh ones.
bool valid_id(const Json& id) {
  if (id.is_number_integer()) return true;
  if (id.is_number_float()) return std::isfinite(id.get<double>());
  // The type test must come first, since get_ref throws on anything but a string. Booleans, null,
  // lists and objects end here and fail.
  return id.is_string() && !id.get_ref<const std::string&>().empty() && id.get_ref<const std::string&>().size() <= kMaxShortField;
}

bool valid_page(const Json& page) {
  // A page written as 3.0 is parsed as a float and refused, although 3 passes.
  if (!page.is_number_integer()) return false;
  // A number too large for int64_t is held unsigned and turns negative here, so the lower bound
  // refuses it.
  const int64_t value = page.get<int64_t>();
  return value >= 1 && value <= kMaxPage;
}

// An optional field: absent or null passes; present, it must pass `check`
// and is copied.
template <class Check>
bool copy_optional(const Json& from, Json& to, const char* key, Check check, bool null_allowed = false) {
  const auto it = from.find(key);
  if (it == from.end()) return true;
  if (it->is_null()) {
    // Where null is allowed it is kept as null, so the page still sees the key; elsewhere a null
    // is treated like a missing key and nothing is written.
    if (null_allowed) to[key] = nullptr;
    return true;
  }
  if (!check(*it)) return false;
  to[key] = *it;
  return true;
}

auto text_within(size_t max_bytes) {
  // The limit is captured by value because the returned check outlives this call. It counts bytes,
  // not characters: 256 bytes hold 128 two-byte letters.
  return [max_bytes](const Json& value) { return value.is_string() && value.get_ref<const std::string&>().size() <= max_bytes; };
}

bool valid_tags(const Json& tags) {
  if (!tags.is_array() || tags.size() > kMaxTags) return false;
  // An empty list passes, as all_of is true when there is nothing to test.
  return std::ranges::all_of(tags, text_within(kMaxShortField));
}

std::optional<Json> highlight(const Json& record) {
  if (!record.is_object()) return std::nullopt;
  const auto id = record.find("id");
  const auto text = text_field(record, "text", kMaxRecordText);
  const auto colour = text_field(record, "color", kMaxShortField);
  // Id, text and colour are required, and the text may not be empty. The end() test guards the
  // dereference that follows it.
  if (id == record.end() || !valid_id(*id) || !text || text->empty() || !colour || !one_of(kColours, *colour)) return std::nullopt;
  Json out{{"id", *id}, {"text", *text}, {"color", *colour}};
  // The chain stops at the first field that fails; the partly filled record is then discarded,
  // never returned.
  const bool fields_ok = copy_optional(record, out, "bookKey", text_within(kMaxShortField)) &&
                         copy_optional(record, out, "page", valid_page) &&
                         copy_optional(record, out, "epubHref", text_within(kMaxHref), true) &&
                         copy_optional(record, out, "note", text_within(kMaxRecordText)) &&
                         copy_optional(record, out, "tags", valid_tags) && copy_optional(record, out, "ts", text_within(kMaxShortField));
  if (!fields_ok) return std::nullopt;
  return out;
}

std::optional<Json> bookmark(const Json& record) {
  if (!record.is_object()) return std::nullopt;
  const auto id = record.find("id");
  const auto label = text_field(record, "label", kMaxLabel);
  const auto page = record.find("page");
  // Unlike a highlight's text, the label may be empty, but the page is required here.
  if (id == record.end() || !valid_id(*id) || !label || page == record.end() || !valid_page(*page)) return std::nullopt;
  // `fileType` starts as null so that an accepted bookmark has the key even if the sender left it
  // out; a valid value overwrites it below.
  Json out{{"id", *id}, {"label", *label}, {"page", *page}, {"fileType", nullptr}};
  const bool fields_ok = copy_optional(record, out, "bookKey", text_within(kMaxShortField)) &&
                         copy_optional(record, out, "fileType", text_within(kMaxShortField), true) &&
                         copy_optional(record, out, "epubHref", text_within(kMaxHref), true) &&
                         copy_optional(record, out, "ts", text_within(kMaxShortField));
  if (!fields_ok) return std::nullopt;
  return out;
}

template <class Validate>
Json valid_records(const Json& list, Validate validate, size_t& skipped) {
  Json kept = Json::array();
  if (!list.is_array()) {
    // A value of the wrong type counts as one skipped record, whatever it holds. Null, which is
    // also what an absent field arrives as, counts as none.
    if (!list.is_null()) ++skipped;
    return kept;
  }
  for (const Json& record : list) {
    // The cap looks at records kept, not at positions, so rejected ones do not use it up. With
    // 20,005 valid records the first 20,000 stay and 5 are counted as skipped.
    auto valid = kept.size() < kMaxSandboxRecords ? validate(record) : std::nullopt;
    if (valid) {
      kept.push_back(std::move(*valid));
    } else {
      ++skipped;
    }
  }
  return kept;
}

Json valid_labels(const Json& labels) {
  Json kept = Json::object();
  if (!labels.is_object()) return kept;
  // Looks up the known colours instead of walking the sender's keys, so the result has at most
  // four entries however many were sent.
  for (const auto colour : kColours) {
    if (auto label = text_field(labels, std::string(colour).c_str(), kMaxShortField)) kept[std::string(colour)] = *label;
  }
  return kept;
}

Json valid_chapters(const Json& chapters) {
  Json kept = Json::array();
  if (!chapters.is_array()) return kept;
  for (const Json& chapter : chapters) {
    if (kept.size() == kMaxSandboxRecords || !chapter.is_object()) continue;
    const auto title = text_field(chapter, "title", kMaxLabel);
    const auto href = text_field(chapter, "href", kMaxHref);
    // A title or href that is missing, mistyped or too long does not cost the chapter its place:
    // it becomes an empty title or a null href.
    kept.push_back({{"title", title.value_or("")}, {"href", href ? Json(*href) : Json(nullptr)}});
  }
  return kept;
}

}  // namespace

std::optional<std::string> text_field(const Json& object, const char* key, size_t max_bytes) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  // Measures the string through a reference, so an oversized text is turned down without being
  // copied.
  if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().size() > max_bytes) return std::nullopt;
  return it->get<std::string>();
}

SandboxRecords sandbox_annotations(const Json& annotations) {
  SandboxRecords records;
  if (!annotations.is_object()) return records;
  // Stands in for absent fields. The lambda returns references to it, so it has to be declared
  // outside and live as long as they are used.
  const Json none;
  const auto field = [&](const char* key) -> const Json& {
    const auto it = annotations.find(key);
    return it == annotations.end() ? none : *it;
  };
  records.highlights = valid_records(field("highlights"), highlight, records.skipped);
  records.bookmarks = valid_records(field("bookmarks"), bookmark, records.skipped);
  records.hl_labels = valid_labels(field("hlLabels"));
  // An unknown style leaves `hl_style` unset, which the bundle reader passes on as null.
  if (auto style = text_field(annotations, "hlStyle", kMaxShortField); style && one_of(kStyles, *style)) records.hl_style = style;
  return records;
}

// Returns the names in their original order. The list "Law", "", "Law", "Art" gives "Law", "Art"
// and adds one to `skipped`, for the empty name. Anything but a list gives an empty result and
// counts nothing.
Json sandbox_subjects(const Json& list, size_t& skipped) {
  Json kept = Json::array();
  if (!list.is_array()) return kept;
  std::set<std::string> seen;
  for (const Json& name : list) {
    const bool fits = name.is_string() && !name.get_ref<const std::string&>().empty() &&
                      name.get_ref<const std::string&>().size() <= kMaxSubjectName && kept.size() < kMaxSubjects;
    if (!fits) {
      ++skipped;
      continue;
    }
    // A repeat of a name already kept is dropped without being counted. The comparison is exact,
    // so "law" and "Law" both stay.
    if (seen.insert(name.get<std::string>()).second) kept.push_back(name);
  }
  return kept;
}

Json sandbox_analysis(const Json& analysis) {
  if (!analysis.is_object()) return nullptr;
  const auto nlp = analysis.find("nlp");
  const auto chapters = analysis.find("chapterTexts");
  return {{"nlp", nlp != analysis.end() && nlp->is_object() ? *nlp : Json(nullptr)},
          {"chapterTexts", chapters != analysis.end() ? valid_chapters(*chapters) : Json::array()}};
}

}  // namespace pelio::bundle
