#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "bundle/bundle_format.hpp"

namespace pelio::bundle {

// The sender's annotations as they may reach the page: every record checked
// field by field, only known fields kept. A record that breaks a rule is
// left out and counted in `skipped`.
struct SandboxRecords {
  Json highlights = Json::array();
  Json bookmarks = Json::array();
  Json hl_labels = Json::object();          // only the four colours, text values
  std::optional<std::string> hl_style;      // only "fill", "line", "over" or "box"
  size_t skipped = 0;
};

constexpr size_t kMaxSandboxRecords = 20'000;
constexpr size_t kMaxRecordText = 20'000;  // bytes of a highlight's text or note
constexpr size_t kMaxLabel = 1'000;
constexpr size_t kMaxShortField = 256;     // ids, keys, times, file types, tags
constexpr size_t kMaxHref = 2'048;
constexpr size_t kMaxTags = 32;
constexpr size_t kMaxSubjects = 50;
constexpr size_t kMaxSubjectName = 100;
constexpr int64_t kMaxPage = 1'000'000;

// From the parsed `annotations.json`; anything but an object gives empty lists.
SandboxRecords sandbox_annotations(const Json& annotations);

// The subject names of `subjects.json` ({ "subjects": [...] }), or of a
// manifest's `subjects`: non-empty texts within the caps, each once; the
// others are counted in `skipped`.
Json sandbox_subjects(const Json& list, size_t& skipped);

// The parts of `analysis.json` the page uses: `nlp` (an object or null) and
// `chapterTexts` ({title, href} texts); null when it is not an object.
Json sandbox_analysis(const Json& analysis);

// A text field of an untrusted object: its value when it is a string of at
// most `max_bytes`, else nullopt.
std::optional<std::string> text_field(const Json& object, const char* key, size_t max_bytes);

}  // namespace pelio::bundle
