/*
 * Connects the page's JSON requests to the bundle writer and reader. An export gathers its
 * arguments into one BundleContents, has build_bundle turn that into bytes and writes them to the
 * downloads folder. An open goes the other way: it takes the archive apart and stores the inner
 * book as a new blob, whose id goes back to the page. Both look up their input by blob id in the
 * shared CoreContext; the registered handlers hold that by reference, so it must outlive them.
 */
#include "bundle/bundle_commands.hpp"

#include <chrono>
#include <ctime>
#include <span>

#include "bundle/book_names.hpp"
#include "bundle/bundle_reader.hpp"
#include "bundle/bundle_writer.hpp"
#include "shell/command_failure.hpp"
#include "shell/downloads.hpp"

namespace pelio::bundle {
namespace {

using shell::CommandError;

// strftime has no field for fractions of a second, so the milliseconds are appended separately.
// They come from the same clock reading as the seconds, which keeps the two in step; 42 ms is
// padded to ".042Z".
std::string iso_utc_now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char with_millis[40];
  std::snprintf(with_millis, sizeof with_millis, "%s.%03dZ", text, static_cast<int>(millis));
  return with_millis;
}

std::string local_date_today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// Returns a reference into `args` or to `fallback` itself, so both must outlive the use of the
// result. An explicit null counts as missing.
const Json& field_or(const Json& args, const char* key, const Json& fallback) {
  const auto it = args.find(key);
  return it == args.end() || it->is_null() ? fallback : *it;
}

std::string text_or(const Json& args, const char* key, const std::string& fallback) {
  const auto it = args.find(key);
  return it != args.end() && it->is_string() && !it->get_ref<const std::string&>().empty() ? it->get<std::string>() : fallback;
}

// A fractional number loses its fraction: 12.7 gives 12. A number sent as text gives the fallback.
int64_t whole_or(const Json& args, const char* key, int64_t fallback) {
  const auto it = args.find(key);
  return it != args.end() && it->is_number() ? it->get<int64_t>() : fallback;
}

BundleContents contents_of(shell::CoreContext& context, const Json& args) {
  static const Json kNoList = Json::array();
  static const Json kNoObject = Json::object();
  BundleContents c;
  c.book = context.blobs.get(shell::require_string(args, "blobId"));
  c.file_type = text_or(args, "fileType", "epub");
  // Needs `file_type` set first, since the fallback name is derived from it.
  c.file_name = text_or(args, "fileName", book_entry_name(c.file_type));
  c.title = text_or(args, "title", "book");
  c.highlights = field_or(args, "highlights", kNoList);
  c.bookmarks = field_or(args, "bookmarks", kNoList);
  c.hl_labels = field_or(args, "hlLabels", kNoObject);
  c.hl_style = text_or(args, "hlStyle", "fill");
  // The temporary fallback lives until the end of this statement, long enough for the assignment
  // to copy it.
  c.nlp = field_or(args, "nlp", Json());
  c.chapter_texts = field_or(args, "chapterTexts", kNoList);
  c.subjects = field_or(args, "subjects", kNoList);
  c.content_hash = args.contains("contentHash") && args["contentHash"].is_string() ? args["contentHash"] : Json(nullptr);
  c.total_pages = whole_or(args, "totalPages", 0);
  c.last_page = whole_or(args, "lastPage", 1);
  c.exported_at = iso_utc_now();
  c.local_date = local_date_today();
  return c;
}

Json export_bundle(shell::CoreContext& context, const Json& args) {
  const BundleContents contents = contents_of(context, args);
  // Starts below zero so that 0 percent is reported too. After that an event goes out only when
  // the whole percent changes: 0.421 and 0.428 both give 42 and cause one event.
  int last_percent = -1;
  const auto progress = [&](double done) {
    const int percent = static_cast<int>(done * 100);
    if (percent == last_percent) return;
    last_percent = percent;
    context.emit("bundle-progress", {{"percent", percent}});
  };
  const std::string bytes = build_bundle(contents, progress);
  const std::string name = shell::write_download(context.paths.downloads_dir, bundle_file_name(contents.title),
                                                 std::as_bytes(std::span(bytes.data(), bytes.size())));
  return {{"name", name}, {"size", bytes.size()}};
}

Json open_bundle(shell::CoreContext& context, const Json& args) {
  OpenedBundle opened = read_bundle(context.blobs.get(shell::require_string(args, "blobId")));
  // Taken before the book is moved into the blob store, after which the string's size can no
  // longer be relied on.
  const size_t size = opened.book.size();
  const std::string id = context.blobs.add(shell::make_memory_blob(std::move(opened.book)));
  return {{"blobId", id},
          {"size", size},
          {"name", opened.book_name},
          {"fileType", opened.file_type},
          {"sandbox", std::move(opened.sandbox)},
          {"skipped", opened.skipped}};
}

}  // namespace

void register_bundle_commands(shell::CommandRegistry& registry, shell::CoreContext& context) {
  registry.add("bundle_export", [&context](const Json& args) {
    return shell::as_command([&] { return export_bundle(context, args); });
  });
  registry.add("bundle_open", [&context](const Json& args) {
    return shell::as_command([&] { return open_bundle(context, args); });
  });
}

}  // namespace pelio::bundle
