#include "pdf/pdf_page_tree.hpp"

#include <string>

#include "pdf/mupdf_call.hpp"
#include "pdf/mupdf_handles.hpp"
#include "pdf/pdf_log.hpp"

namespace pelio::pdf {
namespace {

struct NodeInfo {
  bool is_node = false;  // a /Pages node (has kids) rather than a page
  int kid_count = 0;
};

// MuPDF's own rule: /Type /Pages, or no /Type but a /Kids array, is a node.
NodeInfo inspect(fz_context* ctx, pdf_obj* obj) {
  NodeInfo info;
  mupdf_call(ctx, [&]() noexcept {
    pdf_obj* type = pdf_dict_get(ctx, obj, PDF_NAME(Type));
    pdf_obj* kids = pdf_dict_get(ctx, obj, PDF_NAME(Kids));
    info.is_node = pdf_name_eq(ctx, type, PDF_NAME(Pages)) || (!type && pdf_is_array(ctx, kids));
    info.kid_count = info.is_node ? pdf_array_len(ctx, kids) : 0;
  });
  return info;
}

pdf_obj* kid_at(fz_context* ctx, pdf_obj* node, int index) {
  pdf_obj* kid = nullptr;
  mupdf_call(ctx, [&]() noexcept { kid = pdf_array_get(ctx, pdf_dict_get(ctx, node, PDF_NAME(Kids)), index); });
  return kid;
}

pdf_obj* tree_root(fz_context* ctx, pdf_document* pdf) {
  pdf_obj* root = nullptr;
  mupdf_call(ctx, [&]() noexcept { root = pdf_dict_getp(ctx, pdf_trailer(ctx, pdf), "Root/Pages"); });
  return root;
}

int object_count(fz_context* ctx, pdf_document* pdf) {
  int objects = 0;
  mupdf_call(ctx, [&]() noexcept { objects = pdf_xref_len(ctx, pdf); });
  return objects > 0 ? objects : 0;
}

class TreeWalk {
 public:
  TreeWalk(fz_context* ctx, pdf_document* pdf) : ctx_(ctx), seen_(static_cast<size_t>(object_count(ctx, pdf))) {}

  std::vector<pdf_obj*> leaves(pdf_obj* root) {
    std::vector<pdf_obj*> pages;
    std::vector<pdf_obj*> pending;
    if (first_visit(root)) pending.push_back(root);
    while (!pending.empty()) {
      pdf_obj* node = pending.back();
      pending.pop_back();
      NodeInfo info;
      try {
        info = inspect(ctx_, node);
      } catch (const MupdfError&) {
        continue;  // an unreadable branch holds no pages
      }
      if (!info.is_node) {
        if (node != root) pages.push_back(node);
        continue;
      }
      // Kids are pushed last to first so pages are met in document order.
      for (int i = info.kid_count - 1; i >= 0; --i) {
        pdf_obj* kid = nullptr;
        try {
          kid = kid_at(ctx_, node, i);
        } catch (const MupdfError&) {
          continue;
        }
        if (kid && is_dict(kid) && first_visit(kid)) pending.push_back(kid);
      }
    }
    return pages;
  }

 private:
  bool is_dict(pdf_obj* kid) {
    int dict = 0;
    try {
      mupdf_call(ctx_, [&]() noexcept { dict = pdf_is_dict(ctx_, kid); });
    } catch (const MupdfError&) {
      return false;
    }
    return dict != 0;
  }

  // Pages may be listed more than once (MuPDF counts them each time), but a
  // node is walked once: that keeps the walk linear in the file's objects.
  bool first_visit(pdf_obj* obj) {
    int num = 0;
    mupdf_call(ctx_, [&]() noexcept { num = pdf_to_num(ctx_, obj); });
    if (num <= 0) return true;  // a direct object is parsed text, it cannot loop
    if (static_cast<size_t>(num) >= seen_.size()) return false;
    NodeInfo info;
    try {
      info = inspect(ctx_, obj);
    } catch (const MupdfError&) {
      return true;  // counted as nothing when it is visited
    }
    if (!info.is_node) return true;
    if (seen_[num]) return false;
    seen_[num] = true;
    return true;
  }

  fz_context* ctx_;
  std::vector<bool> seen_;
};

// True when MuPDF's own look-ups, which follow the /Count entries, find
// exactly `pages` in order.
bool lookups_agree(fz_context* ctx, pdf_document* pdf, const std::vector<pdf_obj*>& pages) {
  int count = 0;
  try {
    mupdf_call(ctx, [&]() noexcept { count = pdf_count_pages(ctx, pdf); });
    if (count < 0 || static_cast<size_t>(count) != pages.size()) return false;
    for (int i = 0; i < count; ++i) {
      bool same = false;
      mupdf_call(ctx, [&]() noexcept {
        same = pdf_resolve_indirect(ctx, pdf_lookup_page_obj(ctx, pdf, i)) == pdf_resolve_indirect(ctx, pages[i]);
      });
      if (!same) return false;
    }
  } catch (const MupdfError&) {
    return false;  // a loop or a missing branch on the way to some page
  }
  return true;
}

// The attributes a page may inherit from the nodes above it.
void keep_inherited(fz_context* ctx, pdf_obj* page) noexcept {
  static pdf_obj* const keys[] = {PDF_NAME(Resources), PDF_NAME(MediaBox), PDF_NAME(CropBox), PDF_NAME(Rotate)};
  for (pdf_obj* key : keys) {
    if (pdf_dict_get(ctx, page, key)) continue;
    // A bounded climb: the parents of a damaged tree may loop.
    pdf_obj* node = pdf_dict_get(ctx, page, PDF_NAME(Parent));
    for (int depth = 0; node && depth < 64; ++depth, node = pdf_dict_get(ctx, node, PDF_NAME(Parent))) {
      if (pdf_obj* value = pdf_dict_get(ctx, node, key)) {
        pdf_dict_put(ctx, page, key, value);
        break;
      }
    }
  }
}

void replace_page_tree(fz_context* ctx, pdf_document* pdf, const std::vector<pdf_obj*>& pages) {
  pdf_obj* kids = nullptr;
  pdf_obj* node = nullptr;
  mupdf_call(ctx, [&]() noexcept {
    kids = pdf_new_array(ctx, pdf, static_cast<int>(pages.size()));
    node = pdf_add_new_dict(ctx, pdf, 3);
  });
  PdfObjHandle kids_owner(ctx, kids);
  PdfObjHandle node_owner(ctx, node);
  for (pdf_obj* page : pages) {
    mupdf_call(ctx, [&]() noexcept {
      pdf_obj* dict = pdf_resolve_indirect(ctx, page);
      keep_inherited(ctx, dict);
      pdf_dict_put(ctx, dict, PDF_NAME(Parent), node);
      pdf_array_push(ctx, kids, page);
    });
  }
  mupdf_call(ctx, [&]() noexcept {
    pdf_dict_put(ctx, node, PDF_NAME(Type), PDF_NAME(Pages));
    pdf_dict_put(ctx, node, PDF_NAME(Kids), kids);
    pdf_dict_put_int(ctx, node, PDF_NAME(Count), static_cast<int64_t>(pages.size()));
    pdf_dict_put(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root)), PDF_NAME(Pages), node);
  });
}

}  // namespace

std::vector<pdf_obj*> page_tree_leaves(fz_context* ctx, pdf_document* pdf) {
  pdf_obj* root = nullptr;
  try {
    root = tree_root(ctx, pdf);
  } catch (const MupdfError&) {
    return {};
  }
  if (!root) return {};
  return TreeWalk(ctx, pdf).leaves(root);
}

std::vector<pdf_obj*> scan_page_objects(fz_context* ctx, pdf_document* pdf) {
  std::vector<pdf_obj*> pages;
  const int objects = object_count(ctx, pdf);
  for (int num = 1; num < objects; ++num) {
    pdf_obj* ref = nullptr;
    bool is_page = false;
    try {
      mupdf_call(ctx, [&]() noexcept {
        ref = pdf_new_indirect(ctx, pdf, num, 0);
        is_page = pdf_name_eq(ctx, pdf_dict_get(ctx, ref, PDF_NAME(Type)), PDF_NAME(Page));
      });
    } catch (const MupdfError&) {
      // an object that cannot be read is not a page
    }
    if (ref && !is_page) pdf_drop_obj(ctx, ref);
    if (is_page) pages.push_back(ref);
  }
  return pages;
}

int settle_page_tree(fz_context* ctx, pdf_document* pdf) {
  std::vector<pdf_obj*> pages = page_tree_leaves(ctx, pdf);
  if (!pages.empty() && lookups_agree(ctx, pdf, pages)) return static_cast<int>(pages.size());
  std::vector<PdfObjHandle> scanned;  // the scan's references, released once the new tree holds them
  if (pages.empty()) {
    pages = scan_page_objects(ctx, pdf);
    for (pdf_obj* page : pages) scanned.emplace_back(ctx, page);
  }
  if (pages.empty()) return 0;
  log_message(LogLevel::Warning, "the PDF's page tree is damaged; its " + std::to_string(pages.size()) +
                                     " pages are listed anew" + (scanned.empty() ? "" : " from a scan of its objects"));
  replace_page_tree(ctx, pdf, pages);
  return static_cast<int>(pages.size());
}

}  // namespace pelio::pdf
