#include "epub/epub_href.hpp"

#include "archive/archive_path.hpp"
#include "util/percent.hpp"

namespace pelio::epub {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool is_external_reference(std::string_view href) {
  if (href.empty() || !is_alpha(href[0])) return false;
  for (const char c : href) {
    if (c == ':') return true;
    if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

std::string_view without_fragment(std::string_view href) { return href.substr(0, href.find('#')); }

std::string_view file_name_of(std::string_view path) {
  const std::string_view bare = without_fragment(path);
  const size_t slash = bare.rfind('/');
  return slash == std::string_view::npos ? bare : bare.substr(slash + 1);
}

std::optional<ResolvedHref> resolve_href(std::string_view base_document, std::string_view href) {
  if (is_external_reference(href)) return std::nullopt;
  const size_t hash = href.find('#');
  std::string_view path = href.substr(0, hash);
  path = path.substr(0, path.find('?'));
  const std::string fragment = hash == std::string_view::npos ? "" : util::percent_decode(href.substr(hash + 1));
  // A bare "#id" points into the referring document itself.
  auto resolved = path.empty() ? archive::normalize_entry_path(base_document)
                               : archive::resolve_entry_path(archive::parent_folder(base_document), util::percent_decode(path));
  if (!resolved) return std::nullopt;
  return ResolvedHref{std::move(*resolved), fragment};
}

}  // namespace pelio::epub
