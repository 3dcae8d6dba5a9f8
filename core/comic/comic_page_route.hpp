#pragma once
#include <memory>
#include <string_view>

#include "comic/open_comics.hpp"
#include "shell/resource_router.hpp"

namespace pelio::comic {

// GET pelio://app/comic/<comicId>/<n> answers page n (1-based) of an open
// comic with its image type and "X-Content-Type-Options: nosniff": 404 for
// an unknown comic or page, 422 for a page whose header is unreadable or
// too large to decode, 500 for a damaged entry.
inline constexpr std::string_view kComicRoutePrefix = "comic/";

void add_comic_page_route(shell::ResourceRouter& router, std::shared_ptr<OpenComics> comics);

}  // namespace pelio::comic
