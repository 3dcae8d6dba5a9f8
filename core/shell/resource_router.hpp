#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/blob_store.hpp"

namespace pelio::shell {

// A GET answer of the pelio:// scheme.
struct Resource {
  std::string mime_type;
  BlobPtr body;
  std::vector<std::pair<std::string, std::string>> headers;  // extra response headers
};

// Thrown by a route to answer with an HTTP status instead of a body.
struct ResourceError {
  int status = 404;
  std::string message;
};

// Routes of the pelio://app/ scheme that core modules serve: a route owns
// every path under its prefix ("pdf/", "book/", "cover/" …). Handlers run
// on a worker thread; they throw ResourceError for a missing resource.
class ResourceRouter {
 public:
  // `path` is what follows the prefix, still percent-encoded; `query` is the
  // text after "?" (empty when none).
  using Handler = std::function<Resource(std::string_view path, std::string_view query)>;

  void add(std::string prefix, Handler handler);
  // The handler whose prefix starts `path` (longest wins) and the rest of
  // the path after that prefix.
  std::optional<std::pair<Handler, std::string>> match(std::string_view path) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Handler, std::greater<>> routes_;
};

}  // namespace pelio::shell
