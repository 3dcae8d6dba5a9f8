#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "pdf/pdf_document_registry.hpp"
#include "shell/resource_router.hpp"

namespace pelio::pdf {

// GET pelio://app/pdf/<docId>/<page>.png?scale=<s> answers page <page>
// (1-based) of an open PDF as a PNG drawn at scale <s> (default 1). The
// answer's "X-Pelio-Render-Scale" header carries the scale actually used,
// lower than asked when the bitmap would exceed the size cap.
inline constexpr std::string_view kPageRoutePrefix = "pdf/";

struct PageImageRequest {
  std::string doc_id;
  int page = 1;  // 1-based
  float scale = 1;
};

// Throws shell::ResourceError: 404 for a path that names no page, 400 for a bad scale.
PageImageRequest parse_page_image_request(std::string_view path, std::string_view query);

void add_page_image_route(shell::ResourceRouter& router, std::shared_ptr<PdfDocumentRegistry> docs);

}  // namespace pelio::pdf
