#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pelio::bundle {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// A .pel bundle: one book with its owner's annotations, as a ZIP archive.
constexpr int PEL_FORMAT_VERSION = 1;

constexpr std::string_view kAnnotationsEntry = "annotations.json";
constexpr std::string_view kAnalysisEntry = "analysis.json";
constexpr std::string_view kSubjectsEntry = "subjects.json";
constexpr std::string_view kManifestEntry = "manifest.json";
constexpr std::string_view kReadmeEntry = "README.md";

constexpr int kDeflateLevel = 6;

// What a bundle may claim; anything larger is refused before it is inflated.
constexpr uint64_t kMaxBookBytes = 200ull << 20;  // the reader's own file limit
constexpr uint64_t kMaxAnnotationsBytes = 8ull << 20;
constexpr uint64_t kMaxAnalysisBytes = 8ull << 20;
constexpr uint64_t kMaxSmallEntryBytes = 1ull << 20;  // manifest, subjects
constexpr size_t kMaxBundleEntries = 64;
constexpr size_t kMaxJsonDepth = 64;

// A failure whose text is shown to the reader after ".pel error: " or
// "Export failed: ".
class BundleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pelio::bundle
