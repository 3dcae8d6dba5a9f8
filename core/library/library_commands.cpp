/*
 * Registers the cover and library commands and the route that serves stored covers as image bytes.
 * The library commands and the route share one LibraryReader, kept alive by the shared_ptr their
 * handlers capture, while cover_make uses only the blobs in `context`, held by reference, so
 * `context` must outlive that handler. Listing views are ordered once, cached, and served in
 * slices. Errors from the reader become CommandError in commands and ResourceError in the route.
 */
#include "library/library_commands.hpp"

#include <algorithm>
#include <memory>
#include <mutex>

#include "library/cover_maker.hpp"
#include "library/data_url.hpp"
#include "library/library_listing.hpp"
#include "library/library_view.hpp"
#include "library/shelf.hpp"
#include "shell/openable.hpp"
#include "storage/library_database.hpp"
#include "storage/library_store.hpp"

namespace pelio::library {
namespace {

using shell::CommandError;
using shell::require_string;

constexpr std::string_view kCoverRoute = "cover/";
constexpr std::string_view kCustomPrefix = "custom/";

// The library database, read by the listing and the cover route. A second
// connection next to the storage commands' own: the file is in WAL mode,
// so readers here never block their writes.
struct LibraryReader {
  explicit LibraryReader(std::filesystem::path file) : database(std::move(file)), store(database) {}
  // Must stay declared before `store`: members are built in this order, and `store` is constructed
  // from it.
  storage::LibraryDatabase database;
  storage::LibraryStore store;

  // The last view asked for, kept while the database and the query stay
  // the same, so its later slices are served without ordering again.
  std::mutex view_mutex;
  // This field and the two below describe one cached view and are touched only with `view_mutex`
  // held.
  std::string view_key;
  long long view_version = -1;
  std::shared_ptr<const ViewOrder> view;

  // The lock is held while ordering, so a second request for the same view waits and then reuses
  // the result. The returned pointer keeps its view alive even if another query replaces the
  // cached one.
  std::shared_ptr<const ViewOrder> arranged(const ViewQuery& query) {
    const std::string key = query.key();
    std::lock_guard lock(view_mutex);
    // Read before the shelf: if a write lands between the two, the view is stored under the older
    // version and the next call rebuilds it. Read afterwards, the new version could be attached to
    // old data.
    const long long version = database_version(database);
    if (!view || key != view_key || version != view_version) {
      view = std::make_shared<const ViewOrder>(arrange_books(read_shelf(database), query));
      view_key = key;
      view_version = version;
    }
    return view;
  }
};

// Both the default for a missing limit and the ceiling for a larger one.
constexpr size_t kMaxSlice = 2000;

size_t size_field(const Json& args, const char* key, size_t fallback) {
  const auto it = args.find(key);
  // In parsed JSON, negative, fractional and non-numeric values are not unsigned, so they take the
  // fallback just like a missing key.
  return it != args.end() && it->is_number_unsigned() ? it->get<size_t>() : fallback;
}

// {total, sections: [{name, count}] or null, columns, rows}: the books
// from `offset` on, at most `limit` of them, as a listing table.
Json view_slice(LibraryReader& reader, const Json& args) {
  const auto view = reader.arranged(ViewQuery::from_json(args));
  // Clamping keeps the iterators below in range: with 4,500 books, offset 4,000 and limit 2,000
  // give the last 500, and offset 5,000 gives an empty slice.
  const size_t offset = std::min(size_field(args, "offset", 0), view->ids.size());
  const size_t limit = std::min(size_field(args, "limit", kMaxSlice), kMaxSlice);
  const auto end = view->ids.begin() + std::ptrdiff_t(std::min(view->ids.size(), offset + limit));
  const std::vector<std::string> ids(view->ids.begin() + std::ptrdiff_t(offset), end);
  // Only the records of this slice are loaded; the total and the section counts below describe the
  // whole view.
  Json slice = listing_table(reader.store.get_without_pictures(ids));
  slice["total"] = view->ids.size();
  // An ungrouped view gives null, which stays distinct from a grouped view with no sections, an
  // empty array.
  Json sections = view->grouped ? Json::array() : Json(nullptr);
  for (const auto& section : view->sections) sections.push_back({{"name", section.name}, {"count", section.count}});
  slice["sections"] = std::move(sections);
  return slice;
}

shell::Resource serve_cover(LibraryReader& reader, std::string_view path) {
  const bool custom = path.starts_with(kCustomPrefix);
  // The prefix is removed before percent-decoding, so an id that contains an encoded slash is not
  // mistaken for the custom form.
  if (custom) path.remove_prefix(kCustomPrefix.size());
  const std::string id = shell::percent_decode(path);
  if (id.empty()) throw shell::ResourceError{404, "No book id"};
  Json record;
  try {
    record = reader.store.get(id);
  } catch (const std::exception& error) {
    throw shell::ResourceError{500, error.what()};
  }
  const char* field = custom ? "customCover" : "cover";
  // `contains` comes before the indexing because operator[] on a mutable object would insert a
  // missing key.
  if (!record.is_object() || !record.contains(field) || !record[field].is_string())
    throw shell::ResourceError{404, "No cover"};
  auto image = decode_image_data_url(record[field].get_ref<const std::string&>());
  if (!image) throw shell::ResourceError{404, "The cover is not an image"};
  // "no-cache" allows storing the image but requires revalidation before reuse, since a record's
  // cover can change under the same URL.
  return {image->mime_type, shell::make_memory_blob(std::move(image->bytes)), {{"Cache-Control", "no-cache"}}};
}

}  // namespace

void register_library_commands(shell::CommandRegistry& commands, shell::CoreContext& context) {
  const auto reader = std::make_shared<LibraryReader>(context.paths.config_dir / "pelio.db");

  commands.add("cover_make", [&context](const Json& args) -> Json {
    const auto kind = require_string(args, "kind");
    const auto source = cover_source_from_name(kind);
    // An unknown kind is an error, whereas a known kind that yields no cover returns null.
    if (!source) throw CommandError("Unknown cover kind: " + kind);
    const auto blob = context.blobs.get(require_string(args, "blobId"));
    const auto url = make_cover_data_url(*source, blob);
    return url ? Json{{"dataUrl", *url}} : Json(nullptr);
  });

  commands.add("library_list", [reader](const Json&) -> Json {
    Json all;
    try {
      all = reader->store.get_all_without_pictures();
    } catch (const std::exception& error) {
      throw CommandError(error.what());
    }
    return listing_table(std::move(all));
  });

  commands.add("library_view", [reader](const Json& args) -> Json {
    try {
      return view_slice(*reader, args);
    } catch (const std::exception& error) {
      throw CommandError(error.what());
    }
  });

  commands.add("library_count", [reader](const Json&) -> Json {
    try {
      return reader->store.count();
    } catch (const std::exception& error) {
      throw CommandError(error.what());
    }
  });

  // Capturing `reader` by value shares ownership, so the database stays open as long as this
  // handler exists.
  context.resources.add(std::string(kCoverRoute), [reader](std::string_view path, std::string_view) {
    return serve_cover(*reader, path);
  });
}

}  // namespace pelio::library
