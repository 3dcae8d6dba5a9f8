#include "library/library_commands.hpp"

#include <memory>

#include "library/cover_maker.hpp"
#include "library/data_url.hpp"
#include "library/library_listing.hpp"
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
  storage::LibraryDatabase database;
  storage::LibraryStore store;
};

shell::Resource serve_cover(LibraryReader& reader, std::string_view path) {
  const bool custom = path.starts_with(kCustomPrefix);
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
  if (!record.is_object() || !record.contains(field) || !record[field].is_string())
    throw shell::ResourceError{404, "No cover"};
  auto image = decode_image_data_url(record[field].get_ref<const std::string&>());
  if (!image) throw shell::ResourceError{404, "The cover is not an image"};
  return {image->mime_type, shell::make_memory_blob(std::move(image->bytes)), {{"Cache-Control", "no-cache"}}};
}

}  // namespace

void register_library_commands(shell::CommandRegistry& commands, shell::CoreContext& context) {
  const auto reader = std::make_shared<LibraryReader>(context.paths.config_dir / "pelio.db");

  commands.add("cover_make", [&context](const Json& args) -> Json {
    const auto kind = require_string(args, "kind");
    const auto source = cover_source_from_name(kind);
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

  commands.add("library_count", [reader](const Json&) -> Json {
    try {
      return reader->store.count();
    } catch (const std::exception& error) {
      throw CommandError(error.what());
    }
  });

  context.resources.add(std::string(kCoverRoute), [reader](std::string_view path, std::string_view) {
    return serve_cover(*reader, path);
  });
}

}  // namespace pelio::library
