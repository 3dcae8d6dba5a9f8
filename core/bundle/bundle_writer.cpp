/*
 * Assembles the archive in memory: the book, four JSON documents and the README are added to one
 * ZipWriter, whose finish step yields the bytes and takes the progress callback. The documents are
 * built as OrderedJson because plain Json sorts its keys, which would lose the intended field
 * order. The manifest and README draw their counts from the same BundleContents, so the two agree.
 */
#include "bundle/bundle_writer.hpp"

#include <array>

#include "archive/zip_writer.hpp"
#include "bundle/book_names.hpp"
#include "bundle/bundle_readme.hpp"

namespace pelio::bundle {
namespace {

constexpr size_t kMaxTopWords = 100;
// Serves both as the list of fields allowed through and as their order in the output; bundle_nlp
// drops the rest.
constexpr std::array<const char*, 13> kNlpFields{"totalTokens", "uniqueWords", "sentences", "ttr",        "ld",
                                                 "fkGrade",     "fleschEase",  "hapax",     "themes",     "focusAreas",
                                                 "entities",    "topWords",    "chapterNLP"};
constexpr std::array<const char*, 9> kHighlightOrder{"id", "bookKey", "text", "color", "page", "epubHref", "note", "tags", "ts"};
constexpr std::array<const char*, 7> kBookmarkOrder{"id", "bookKey", "label", "page", "fileType", "epubHref", "ts"};

// A record with its usual fields first, in their usual order, then any others.
template <size_t N>
OrderedJson ordered_record(const Json& record, const std::array<const char*, N>& order) {
  // An element that is not an object is passed on as it is, so the list keeps its length and still
  // matches the count in the manifest.
  if (!record.is_object()) return OrderedJson(record);
  OrderedJson out = OrderedJson::object();
  for (const char* key : order) {
    if (const auto it = record.find(key); it != record.end()) out[key] = OrderedJson(*it);
  }
  // Fields outside the usual order follow in alphabetical order, since plain Json iterates that
  // way. A highlight with zeta, note, alpha and id comes out as id, note, alpha, zeta.
  for (const auto& [key, value] : record.items()) {
    if (!out.contains(key)) out[key] = OrderedJson(value);
  }
  return out;
}

template <size_t N>
OrderedJson ordered_records(const Json& records, const std::array<const char*, N>& order) {
  OrderedJson out = OrderedJson::array();
  // Anything but a list is written as an empty list.
  if (!records.is_array()) return out;
  for (const Json& record : records) out.push_back(ordered_record(record, order));
  return out;
}

OrderedJson annotations_json(const BundleContents& c) {
  OrderedJson labels = OrderedJson::object();
  // Labels for other colours are not exported, and a colour without a label gets no key.
  for (const char* colour : {"yellow", "teal", "rose", "blue"}) {
    if (const auto it = c.hl_labels.find(colour); it != c.hl_labels.end()) labels[colour] = OrderedJson(*it);
  }
  return {{"version", PEL_FORMAT_VERSION},
          {"highlights", ordered_records(c.highlights, kHighlightOrder)},
          {"bookmarks", ordered_records(c.bookmarks, kBookmarkOrder)},
          {"hlLabels", labels},
          {"hlStyle", c.hl_style},
          {"exportedAt", c.exported_at},
          {"exportedBy", "Pelio Reader"}};
}

OrderedJson analysis_json(const BundleContents& c) {
  // Only title and href are carried over, so the chapters' other fields stay out of the bundle.
  // Elements that are not objects are passed over, because value() would throw on them.
  OrderedJson chapters = OrderedJson::array();
  for (const Json& chapter : c.chapter_texts) {
    if (!chapter.is_object()) continue;
    OrderedJson entry = OrderedJson::object();
    entry["title"] = OrderedJson(chapter.value("title", Json("")));
    entry["href"] = OrderedJson(chapter.value("href", Json(nullptr)));
    chapters.push_back(std::move(entry));
  }
  // This version number is a literal of its own and does not follow PEL_FORMAT_VERSION.
  return {{"version", 1}, {"nlp", bundle_nlp(c.nlp)}, {"chapterTexts", chapters}, {"exportedAt", c.exported_at}};
}

// Shared by the manifest and the README so both show the same figure. Zero stands for an unknown
// count, and the README then omits its reading time.
int64_t word_count(const Json& nlp) {
  if (!nlp.is_object()) return 0;
  const auto it = nlp.find("totalTokens");
  return it != nlp.end() && it->is_number() ? it->get<int64_t>() : 0;
}

// Dereferences `book`, so it may run only after build_bundle has checked the pointer.
OrderedJson manifest_json(const BundleContents& c) {
  return {{"_pel", true},
          {"version", PEL_FORMAT_VERSION},
          {"title", c.title},
          {"fileName", c.file_name},
          {"fileType", c.file_type},
          {"fileSize", c.book->size()},
          {"contentHash", OrderedJson(c.content_hash)},
          {"wordCount", word_count(c.nlp)},
          {"totalPages", c.total_pages},
          {"lastPage", c.last_page},
          {"exportedAt", c.exported_at},
          {"exportedBy", "Pelio Reader v1"},
          {"highlights", c.highlights.size()},
          {"bookmarks", c.bookmarks.size()},
          {"subjects", OrderedJson(c.subjects)}};
}

std::string readme(const BundleContents& c) {
  // Designated initialisers must follow the order in which ReadmeFacts declares its members. The
  // is_object tests are needed because `nlp` is null for a book without an analysis, and value()
  // throws on null.
  ReadmeFacts facts{.title = c.title,
                    .file_name = c.file_name,
                    .local_date = c.local_date,
                    .words = word_count(c.nlp),
                    .fk_grade = c.nlp.is_object() ? c.nlp.value("fkGrade", Json(nullptr)) : Json(nullptr),
                    .highlights = c.highlights,
                    .bookmarks = c.bookmarks,
                    .hl_labels = c.hl_labels,
                    .themes = c.nlp.is_object() ? c.nlp.value("themes", Json(nullptr)) : Json(nullptr),
                    .subjects = c.subjects};
  return bundle_readme(facts);
}

}  // namespace

// Without an analysis the result is JSON null, not an empty object. A field missing from the input
// stays missing in the output.
OrderedJson bundle_nlp(const Json& nlp) {
  if (!nlp.is_object()) return nullptr;
  OrderedJson out = OrderedJson::object();
  for (const char* field : kNlpFields) {
    const auto it = nlp.find(field);
    if (it == nlp.end()) continue;
    // A copy, so that cutting the list leaves the caller's analysis whole.
    Json value = *it;
    // The string_view makes this compare text; two plain char pointers would be compared by
    // address. A list of 250 words loses the elements from index 100 on, and one of exactly 100 is
    // left alone.
    if (std::string_view(field) == "topWords" && value.is_array() && value.size() > kMaxTopWords) {
      value.erase(value.begin() + kMaxTopWords, value.end());
    }
    out[field] = OrderedJson(value);
  }
  return out;
}

std::string build_bundle(const BundleContents& c, const std::function<void(double)>& progress) {
  // Both checks come before any entry is added: the book is dereferenced for its bytes and its
  // size, and the type determines the name of the book's entry.
  if (!c.book) throw BundleError("Book file not available");
  if (!is_book_type(c.file_type)) throw BundleError("Not a book type: " + c.file_type);
  archive::ZipWriter zip;
  const auto deflate = archive::Compression::Deflated;
  zip.add(book_entry_name(c.file_type), std::string(c.book->view()), deflate, kDeflateLevel);
  zip.add(kAnnotationsEntry, annotations_json(c).dump(2), deflate, kDeflateLevel);
  zip.add(kAnalysisEntry, analysis_json(c).dump(), deflate, kDeflateLevel);
  // The doubled braces matter: a list of pairs that start with a string becomes an object, here
  // with the single key "subjects".
  zip.add(kSubjectsEntry, OrderedJson{{"subjects", OrderedJson(c.subjects)}}.dump(), deflate, kDeflateLevel);
  zip.add(kManifestEntry, manifest_json(c).dump(2), deflate, kDeflateLevel);
  zip.add(kReadmeEntry, readme(c), deflate, kDeflateLevel);
  return zip.finish(progress);
}

}  // namespace pelio::bundle
