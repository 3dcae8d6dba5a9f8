/*
 * Turns a received archive into an OpenedBundle in an order where each step relies on the one
 * before. The manifest is settled first, because it decides whether the file is a bundle and
 * proposes the book's type and name. The proposed type is then matched against the entries
 * present, and the annotations, subjects and analysis are filtered into the sandbox. The book is
 * read last, so a bundle refused for its manifest or missing book entry never gets that far.
 */
#include "bundle/bundle_reader.hpp"

#include <array>
#include <optional>

#include "archive/zip_archive.hpp"
#include "backup/json_limits.hpp"
#include "bundle/book_names.hpp"
#include "bundle/sandbox_records.hpp"

namespace pelio::bundle {
namespace {

using archive::ZipArchive;

// The order is the priority: without a usable type in the manifest, an archive holding both a PDF
// and a text book opens as the PDF.
constexpr std::array<std::string_view, 4> kFallbackTypes{"epub", "pdf", "txt", "docx"};
constexpr size_t kMaxSourceBytes = 300;
constexpr size_t kMaxHashBytes = 128;

// One entry limit serves the whole archive, so it has to be as large as a book; json_entry applies
// the tighter caps. The total comes to 200 + 8 + 8 + 4 = 220 MiB.
archive::ArchiveLimits bundle_limits() {
  archive::ArchiveLimits limits;
  limits.max_entries = kMaxBundleEntries;
  limits.max_entry_size = kMaxBookBytes;
  limits.max_total_size = kMaxBookBytes + kMaxAnnotationsBytes + kMaxAnalysisBytes + 4 * kMaxSmallEntryBytes;
  return limits;
}

// A JSON entry within its cap, parsed; nullopt when absent, too large,
// damaged or not JSON.
std::optional<Json> json_entry(const ZipArchive& zip, std::string_view name, uint64_t max_bytes) {
  const auto* entry = zip.find(name);
  if (!entry || entry->size > max_bytes) return std::nullopt;
  try {
    const std::string text = zip.read(*entry);
    // Runs on the raw text, before the parser builds a tree from it.
    backup::check_json_limits(text, max_bytes, kMaxJsonDepth);
    return Json::parse(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

Json manifest_of(const ZipArchive& zip) {
  // Tested separately because json_entry gives nullopt for an absent and for a damaged entry
  // alike, while the reader gets a different message for each.
  if (!zip.contains(kManifestEntry)) throw BundleError("Not a valid .pel file — missing manifest.json");
  auto manifest = json_entry(zip, kManifestEntry, kMaxSmallEntryBytes);
  if (!manifest || !manifest->is_object()) throw BundleError("Not a valid .pel file");
  const auto pel = manifest->find("_pel");
  // Only the boolean true passes, not 1 or "true". The type test comes first because get<bool>
  // throws a JSON error on other types, which read_bundle does not translate.
  if (pel == manifest->end() || !pel->is_boolean() || !pel->get<bool>()) throw BundleError("Not a valid .pel file");
  return std::move(*manifest);
}

// The manifest's type when it is a book type whose entry is there, else the
// first of the usual types present.
std::string book_type_of(const ZipArchive& zip, const Json& manifest) {
  const auto claimed = text_field(manifest, "fileType", kMaxShortField);
  // The type is checked before it is used to form an entry name, so free text from the manifest
  // never selects an entry.
  if (claimed && is_book_type(*claimed) && zip.contains(book_entry_name(*claimed))) return *claimed;
  for (const auto type : kFallbackTypes) {
    if (zip.contains(book_entry_name(type))) return std::string(type);
  }
  throw BundleError("Book file not found in .pel bundle");
}

Json text_or_null(const Json& object, const char* key, size_t max_bytes) {
  const auto value = text_field(object, key, max_bytes);
  return value ? Json(*value) : Json(nullptr);
}

Json sandbox_of(const ZipArchive& zip, const Json& manifest, const std::string& book_name, size_t& skipped) {
  const SandboxRecords records = sandbox_annotations(json_entry(zip, kAnnotationsEntry, kMaxAnnotationsBytes).value_or(nullptr));
  skipped += records.skipped;
  const Json subjects_file = json_entry(zip, kSubjectsEntry, kMaxSmallEntryBytes).value_or(nullptr);
  // value() throws on anything but an object, hence the test before it.
  const Json subjects = sandbox_subjects(subjects_file.is_object() ? subjects_file.value("subjects", Json()) : Json(), skipped);
  auto source = text_field(manifest, "title", kMaxSourceBytes);
  // A title over the cap is not shortened; the book name replaces it, as it does for an empty one.
  if (!source || source->empty()) source = book_name;
  return {{"highlights", records.highlights},
          {"bookmarks", records.bookmarks},
          {"hlLabels", records.hl_labels},
          {"hlStyle", records.hl_style ? Json(*records.hl_style) : Json(nullptr)},
          {"analysis", sandbox_analysis(json_entry(zip, kAnalysisEntry, kMaxAnalysisBytes).value_or(nullptr))},
          {"subjects", subjects},
          {"source", *source},
          {"contentHash", text_or_null(manifest, "contentHash", kMaxHashBytes)},
          {"exportedAt", text_or_null(manifest, "exportedAt", kMaxShortField)}};
}

}  // namespace

OpenedBundle read_bundle(shell::BlobPtr bundle) {
  try {
    const ZipArchive zip(std::move(bundle), bundle_limits());
    const Json manifest = manifest_of(zip);
    OpenedBundle opened;
    opened.file_type = book_type_of(zip, manifest);
    const auto claimed_name = text_field(manifest, "fileName", kMaxHref);
    opened.book_name = plain_book_name(claimed_name.value_or(""), opened.file_type);
    opened.sandbox = sandbox_of(zip, manifest, opened.book_name, opened.skipped);
    opened.book = zip.read(book_entry_name(opened.file_type));
    return opened;
  } catch (const archive::ArchiveError& error) {
    throw BundleError(error.what());
  }
}

}  // namespace pelio::bundle
