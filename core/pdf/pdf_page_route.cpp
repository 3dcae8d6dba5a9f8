/*
 * Answers requests for page images: path and query become a checked request, the document is
 * looked up, the page is drawn, and the PNG goes back as a memory blob. Failures in these steps
 * are turned into a ResourceError whose status tells what went wrong. The handler shares ownership
 * of the registry, which therefore lives as long as the route does.
 */
#include "pdf/pdf_page_route.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "pdf/pdf_render.hpp"

namespace pelio::pdf {
namespace {

bool is_id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// True only when the number fills the whole text: "12" passes, while "12a", "+3", empty text and a
// value out of range fail.
template <class Number>
bool parse_whole(std::string_view text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

// The undecoded value of the first pair whose key matches in full: "scale" in "ascale=3&scale=2"
// gives "2". A missing key and an empty value both give an empty view, which leaves the default
// scale in place.
std::string_view query_value(std::string_view query, std::string_view key) {
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (pair.size() > key.size() && pair.starts_with(key) && pair[key.size()] == '=')
      return pair.substr(key.size() + 1);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

// The shortest text that reads back as the same float, whatever the locale.
std::string format_scale(float scale) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, scale);
  return std::string(text, result.ptr);
}

shell::Resource serve(PdfDocumentRegistry& docs, std::string_view path, std::string_view query) {
  const PageImageRequest request = parse_page_image_request(path, query);
  // Uses find, not get, so that an unknown id becomes a 404 instead of a CommandError.
  const auto doc = docs.find(request.doc_id);
  if (!doc) throw shell::ResourceError{404, "Unknown PDF document: " + request.doc_id};
  if (request.page > doc->page_count()) throw shell::ResourceError{404, "No such page"};
  RenderedPng image;
  try {
    image = render_page_png(*doc, request.page - 1, request.scale);
  } catch (const std::invalid_argument& error) {
    // invalid_argument is itself a std::exception, so it has to be caught first, or it would be
    // answered with 500.
    throw shell::ResourceError{422, error.what()};
  } catch (const std::exception& error) {
    throw shell::ResourceError{500, std::string("The page could not be drawn: ") + error.what()};
  }
  return {"image/png",
          shell::make_memory_blob(std::move(image.png)),
          {{"X-Pelio-Render-Scale", format_scale(image.scale)}, {"Cache-Control", "no-store"}}};
}

}  // namespace

PageImageRequest parse_page_image_request(std::string_view path, std::string_view query) {
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos || !path.ends_with(".png")) throw shell::ResourceError{404, "Not a page image"};
  PageImageRequest request;
  const std::string_view id = path.substr(0, slash);
  if (id.empty() || id.size() > 64 || !std::all_of(id.begin(), id.end(), is_id_char))
    throw shell::ResourceError{404, "Not a page image"};
  request.doc_id = std::string(id);
  // In "pdf1/12.png" the slash is at 4 and the size is 11, so 11 - 4 - 1 - 4 = 2 characters are
  // left: "12".
  const std::string_view page = path.substr(slash + 1, path.size() - slash - 1 - 4);
  if (!parse_whole(page, request.page) || request.page < 1) throw shell::ResourceError{404, "Not a page image"};
  const std::string_view scale = query_value(query, "scale");
  // from_chars also reads "inf" and "nan", hence the test for a finite number.
  if (!scale.empty() && (!parse_whole(scale, request.scale) || !std::isfinite(request.scale) || request.scale <= 0))
    throw shell::ResourceError{400, "The scale must be a positive number"};
  return request;
}

void add_page_image_route(shell::ResourceRouter& router, std::shared_ptr<PdfDocumentRegistry> docs) {
  router.add(std::string(kPageRoutePrefix), [docs = std::move(docs)](std::string_view path, std::string_view query) {
    return serve(*docs, path, query);
  });
}

}  // namespace pelio::pdf
