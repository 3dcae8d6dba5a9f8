/*
 * Turns a declared MIME type and a file path into the answers other code needs: a type by
 * extension, whether it is a content document or a script, and which kind of document to read. The
 * checks on declared types first reduce them to their essence, so letter case and parameters do
 * not matter. The kind test trusts a specific declared type and turns to the path's extension only
 * for an empty or generic one. Everything here is stateless.
 */
#include "epub/media_types.hpp"

#include <array>
#include <utility>

namespace pelio::epub {
namespace {

// Only A to Z change, whatever the locale; bytes of multi-byte characters pass through untouched.
std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The essence of a MIME type: lower case, parameters removed.
std::string essence(std::string_view media_type) {
  // Without a ';' find gives npos and the whole string is kept. "Text/HTML ; charset=utf-8"
  // becomes "text/html " here, and the loop below drops the blank left before the semicolon.
  std::string lower = lower_ascii(media_type.substr(0, media_type.find(';')));
  while (!lower.empty() && lower.back() == ' ') lower.pop_back();
  return lower;
}

// Keys must be lower case, because the lookup lowers the path's extension before comparing. Keep
// the array size equal to the number of rows: a spare empty row would match a name that ends in a
// dot.
constexpr std::array<std::pair<std::string_view, std::string_view>, 26> kByExtension{{
    {"xhtml", "application/xhtml+xml"}, {"xht", "application/xhtml+xml"},
    {"html", "text/html"},              {"htm", "text/html"},
    {"svg", "image/svg+xml"},           {"css", "text/css"},
    {"jpg", "image/jpeg"},              {"jpeg", "image/jpeg"},
    {"png", "image/png"},               {"gif", "image/gif"},
    {"webp", "image/webp"},             {"avif", "image/avif"},
    {"ttf", "font/ttf"},                {"otf", "font/otf"},
    {"woff", "font/woff"},              {"woff2", "font/woff2"},
    {"ncx", "application/x-dtbncx+xml"}, {"opf", "application/oebps-package+xml"},
    {"xml", "application/xml"},         {"txt", "text/plain"},
    {"mp3", "audio/mpeg"},              {"m4a", "audio/mp4"},
    {"mp4", "video/mp4"},               {"js", "text/javascript"},
    {"smil", "application/smil+xml"},   {"pls", "application/pls+xml"},
}};

}  // namespace

std::string media_type_for_path(std::string_view path) {
  // The directory part goes first, so a dot in a folder name is not taken for an extension:
  // "v1.2/cover" has none and gets the default type.
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string extension = lower_ascii(name.substr(dot + 1));
    for (const auto& [known, type] : kByExtension) {
      if (known == extension) return std::string(type);
    }
  }
  return "application/octet-stream";
}

bool is_content_document_type(std::string_view media_type) {
  const std::string type = essence(media_type);
  return type == "application/xhtml+xml" || type == "text/html" || type == "image/svg+xml";
}

std::optional<DocumentKind> document_kind(std::string_view media_type, std::string_view path) {
  const std::string type = essence(media_type);
  if (type == "application/xhtml+xml" || type == "application/x-dtbook+xml") return DocumentKind::Xhtml;
  if (type == "text/html" || type == "text/x-oeb1-document") return DocumentKind::Html;
  if (type == "image/svg+xml") return DocumentKind::Svg;
  // A specific foreign type ends the matter: "image/png" gives nullopt even for a path ending in
  // ".xhtml". With "text/plain", "ch1.XHTML" is still Xhtml, while "notes.txt" gives nullopt.
  const bool generic = type.empty() || type == "application/octet-stream" || type == "application/xml" ||
                       type == "text/xml" || type == "text/plain";
  if (!generic) return std::nullopt;
  const std::string by_extension = media_type_for_path(path);
  if (by_extension == "application/xhtml+xml") return DocumentKind::Xhtml;
  if (by_extension == "text/html") return DocumentKind::Html;
  if (by_extension == "image/svg+xml") return DocumentKind::Svg;
  return std::nullopt;
}

bool is_script_type(std::string_view media_type) {
  const std::string type = essence(media_type);
  return type.find("javascript") != std::string::npos || type.find("ecmascript") != std::string::npos ||
         type == "application/x-javascript" || type == "module";
}

}  // namespace pelio::epub
