/*
 * Registers the commands that open a comic, give its cover and close it. The table of open comics
 * is shared by the handlers and the page route, so a comic added by comic_open can be found by its
 * id in the others until comic_close removes it.
 */
#include "comic/comic_commands.hpp"

#include "comic/comic_cover.hpp"
#include "comic/comic_page_route.hpp"
#include "comic/comic_pages.hpp"

namespace pelio::comic {
namespace {

using shell::Json;

// The returned pointer shares ownership, so the comic stays alive for the caller even if it is
// closed meanwhile.
std::shared_ptr<const OpenComic> require_comic(const OpenComics& comics, const Json& args) {
  const std::string id = shell::require_string(args, "comicId");
  auto comic = comics.find(id);
  if (!comic) throw shell::CommandError("Unknown comic: " + id);
  return comic;
}

// The numbers (1-based) of the pages too large to show, so the page can
// say so instead of failing to load them.
Json too_large_pages(const OpenComic& comic) {
  Json numbers = Json::array();
  for (size_t i = 0; i < comic.pages.size(); ++i)
    if (comic.archive->too_large(comic.pages[i])) numbers.push_back(i + 1);
  return numbers;
}

}  // namespace

void register_comic_commands(shell::CommandRegistry& registry, shell::CoreContext& context) {
  auto comics = std::make_shared<OpenComics>();
  add_comic_page_route(context.resources, comics);

  // blobs is captured by reference, so the context must outlive this handler.
  registry.add("comic_open", [comics, &blobs = context.blobs](const Json& args) {
    auto comic = std::make_shared<OpenComic>();
    comic->archive = open_comic_archive(blobs.get(shell::require_string(args, "blobId")));
    comic->pages = page_order(comic->archive->names());
    Json answer{{"kind", comic->archive->kind()}, {"pages", comic->pages}, {"tooLarge", too_large_pages(*comic)}};
    // Comes after the answer's other members because add takes the comic away. Without pages the
    // id is null and nothing is kept, so there is nothing to close.
    answer["comicId"] = comic->pages.empty() ? Json(nullptr) : Json(comics->add(std::move(comic)));
    return answer;
  });

  registry.add("comic_cover", [comics](const Json& args) {
    const auto comic = require_comic(*comics, args);
    const auto cover = comic_cover_data_url(comic->read_page(1));
    return cover ? Json{{"dataUrl", *cover}} : Json(nullptr);
  });

  registry.add("comic_close", [comics](const Json& args) {
    return Json{{"closed", comics->remove(shell::require_string(args, "comicId"))}};
  });
}

}  // namespace pelio::comic
