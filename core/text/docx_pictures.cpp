/*
 * Keeps recently opened packages in a queue under a mutex and answers picture requests from them.
 * An id is taken first, the package is added under it after conversion, and requests then look it
 * up by the part of the path before the first slash.
 */
#include "text/docx_pictures.hpp"

#include "util/percent.hpp"

namespace pelio::text {

std::string OpenDocxPackages::next_id() {
  const std::lock_guard lock(mutex_);
  return std::to_string(next_id_++);
}

void OpenDocxPackages::add(std::string id, std::shared_ptr<const DocxPackage> package) {
  const std::lock_guard lock(mutex_);
  // With kKept at 4, a fifth package pushes out the first added; lookups do not renew a place.
  packages_.emplace_back(std::move(id), std::move(package));
  while (packages_.size() > kKept) packages_.pop_front();
}

// Returns shared ownership, so a package dropped from the queue meanwhile survives until its
// request ends.
std::shared_ptr<const DocxPackage> OpenDocxPackages::find(std::string_view id) const {
  const std::lock_guard lock(mutex_);
  for (const auto& [known, package] : packages_)
    if (known == id) return package;
  return nullptr;
}

shell::Resource serve_docx_picture(const OpenDocxPackages& packages, std::string_view path) {
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos) throw shell::ResourceError{404, "Not found"};
  const auto package = packages.find(path.substr(0, slash));
  if (!package) throw shell::ResourceError{404, "Unknown document"};
  auto picture = package->read_picture(util::percent_decode(path.substr(slash + 1)));
  if (!picture) throw shell::ResourceError{404, "Not found"};
  shell::Resource resource;
  resource.mime_type = std::move(picture->mime_type);
  resource.body = shell::make_memory_blob(std::move(picture->bytes));
  resource.headers = {{"Content-Security-Policy", "script-src 'none'; object-src 'none'"},
                      {"X-Content-Type-Options", "nosniff"},
                      {"Cache-Control", "max-age=31536000, immutable"}};
  return resource;
}

}  // namespace pelio::text
