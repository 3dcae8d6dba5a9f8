/*
 * Turns MuPDF's linked outline into a tree of owned values inside with_document. Siblings are
 * walked by a loop and children by recursion, so only nesting uses up stack. An outline that fails
 * to load is logged and comes back empty, whereas a target that fails to resolve costs only that
 * item's page.
 */
#include "pdf/pdf_outline.hpp"

#include "pdf/mupdf_call.hpp"
#include "pdf/pdf_log.hpp"
#include "util/utf.hpp"

namespace pelio::pdf {
namespace {

int target_page(fz_context* ctx, fz_document* doc, const fz_outline* item) {
  // MuPDF 1.21 reports page 0 for an item without any destination; only an
  // item with a link can have a target.
  if (!item->uri || item->page.page < 0) return -1;
  int page = -1;
  try {
    mupdf_call(ctx, [&]() noexcept { page = fz_page_number_from_location(ctx, doc, item->page); });
  } catch (const MupdfError&) {
    return -1;
  }
  return page < 0 ? -1 : page;
}

std::vector<OutlineItem> convert(fz_context* ctx, fz_document* doc, const fz_outline* first, int depth) {
  std::vector<OutlineItem> items;
  // Top-level items have depth 0, so levels 0 to 31 are kept and items on level 31 get no
  // children.
  if (depth >= kMaxOutlineDepth) return items;
  for (const fz_outline* node = first; node; node = node->next) {
    OutlineItem item;
    item.title = node->title ? util::sanitize_utf8(node->title) : std::string();
    item.page = target_page(ctx, doc, node);
    item.children = convert(ctx, doc, node->down, depth + 1);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

std::vector<OutlineItem> load_outline(PdfDocument& doc) {
  return doc.with_document([](fz_context* ctx, fz_document* document) {
    fz_outline* raw = nullptr;
    try {
      mupdf_call(ctx, [&]() noexcept { raw = fz_load_outline(ctx, document); });
    } catch (const MupdfError& error) {
      log_message(LogLevel::Warning, std::string("outline unreadable: ") + error.what());
      return std::vector<OutlineItem>{};
    }
    // Owns the list from here, even if convert throws; the items hold their own strings and
    // outlive it.
    OutlineHandle outline(ctx, raw);
    return convert(ctx, document, outline.get(), 0);
  });
}

}  // namespace pelio::pdf
