/*
 * Answers a page request: the path is split at its first slash into comic id and page number, the
 * comic is looked up, and the entry is read and its header checked before the bytes are handed on.
 * Failures leave as ResourceError with the status to answer. The shared pointer from the lookup
 * keeps the comic alive through the request, even if it is closed meanwhile.
 */
#include "comic/comic_page_route.hpp"

#include <charconv>

#include "comic/comic_pages.hpp"
#include "comic/image_header.hpp"

namespace pelio::comic {
namespace {

shell::Resource serve(const OpenComics& comics, std::string_view path) {
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos) throw shell::ResourceError{404, "Not a comic page"};
  const auto comic = comics.find(std::string(path.substr(0, slash)));
  if (!comic) throw shell::ResourceError{404, "Unknown comic"};
  const std::string_view number = path.substr(slash + 1);
  size_t page = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), page);
  // from_chars stops quietly at the first character that is no digit, so "3x" is caught by the end
  // check; a number too big for size_t comes back as an error.
  if (number.empty() || error != std::errc() || end != number.data() + number.size() || page < 1 ||
      page > comic->pages.size())
    throw shell::ResourceError{404, "No such page"};
  std::string bytes;
  try {
    bytes = comic->read_page(page);
  } catch (const std::exception& failure) {
    throw shell::ResourceError{500, std::string("The page could not be read: ") + failure.what()};
  }
  if (!page_size_acceptable(bytes)) throw shell::ResourceError{422, "The page image is unreadable or too large"};
  // The type follows the entry's name, not its bytes; pages count from 1 and the vector from 0.
  return {std::string(page_media_type(comic->pages[page - 1])),
          shell::make_memory_blob(std::move(bytes)),
          {{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "private, max-age=3600"}}};
}

}  // namespace

void add_comic_page_route(shell::ResourceRouter& router, std::shared_ptr<OpenComics> comics) {
  router.add(std::string(kComicRoutePrefix),
             [comics = std::move(comics)](std::string_view path, std::string_view) { return serve(*comics, path); });
}

}  // namespace pelio::comic
