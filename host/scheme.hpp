#pragma once
#include <webkit2/webkit2.h>

#include "shell/core_context.hpp"
#include "shell/worker_pool.hpp"

namespace pelio::host {

// The pelio://app/ scheme: the front end's files from the compressed
// GResource (a path without an extension that is not stored answers
// index.html), host blobs (GET blob/<id>, POST blob/new), and the routes core
// modules register (page images, book entries, covers …).
class SchemeHandler {
 public:
  static constexpr const char* kScheme = "pelio";
  static constexpr const char* kOrigin = "pelio://app";

  SchemeHandler(WebKitWebContext* context, shell::CoreContext& core, shell::WorkerPool& workers);
  SchemeHandler(const SchemeHandler&) = delete;
  SchemeHandler& operator=(const SchemeHandler&) = delete;

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  void handle(WebKitURISchemeRequest* request);

  shell::CoreContext& core_;
  shell::WorkerPool& workers_;
};

}  // namespace pelio::host
