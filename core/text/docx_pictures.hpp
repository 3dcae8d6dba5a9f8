#pragma once
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "shell/resource_router.hpp"
#include "text/docx_package.hpp"

namespace pelio::text {

// Route of the pelio:// scheme that serves the pictures of open Word
// documents: docx/<document id>/<percent-encoded package path>.
inline constexpr std::string_view kDocxPictureRoute = "docx/";

// The packages of the most recently opened Word documents, kept so their
// pictures can be served while they are read. Thread-safe.
class OpenDocxPackages {
 public:
  static constexpr size_t kKept = 4;

  // A fresh id, taken before converting so picture URLs can name it.
  std::string next_id();
  // Keeps the package under `id`; the oldest beyond kKept is let go.
  void add(std::string id, std::shared_ptr<const DocxPackage> package);
  std::shared_ptr<const DocxPackage> find(std::string_view id) const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::pair<std::string, std::shared_ptr<const DocxPackage>>> packages_;
  unsigned long long next_id_ = 1;
};

// GET docx/<id>/<path>: the picture's bytes with its media type; 404 for an
// unknown document or a path that is not a picture of it.
shell::Resource serve_docx_picture(const OpenDocxPackages& packages, std::string_view path);

}  // namespace pelio::text
