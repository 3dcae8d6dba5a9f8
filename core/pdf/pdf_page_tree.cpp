#include "pdf/pdf_page_tree.hpp"

#include <vector>

#include "pdf/mupdf_call.hpp"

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

class TreeWalk {
 public:
  TreeWalk(fz_context* ctx, pdf_document* pdf) : ctx_(ctx) {
    int objects = 0;
    mupdf_call(ctx, [&]() noexcept { objects = pdf_xref_len(ctx, pdf); });
    seen_.assign(static_cast<size_t>(objects > 0 ? objects : 0), false);
  }

  long long count(pdf_obj* root, long long enough) {
    std::vector<pdf_obj*> pending;
    if (first_visit(root)) pending.push_back(root);
    long long pages = 0;
    while (!pending.empty() && pages < enough) {
      pdf_obj* node = pending.back();
      pending.pop_back();
      NodeInfo info;
      try {
        info = inspect(ctx_, node);
      } catch (const MupdfError&) {
        continue;  // an unreadable branch holds no pages
      }
      if (!info.is_node) {
        ++pages;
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
        if (kid && is_page_or_node(kid) && first_visit(kid)) pending.push_back(kid);
      }
    }
    return pages;
  }

 private:
  bool is_page_or_node(pdf_obj* kid) {
    int is_dict = 0;
    try {
      mupdf_call(ctx_, [&]() noexcept { is_dict = pdf_is_dict(ctx_, kid); });
    } catch (const MupdfError&) {
      return false;
    }
    return is_dict != 0;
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

}  // namespace

long long count_page_tree_leaves(fz_context* ctx, pdf_document* pdf, long long enough) {
  pdf_obj* root = tree_root(ctx, pdf);
  if (!root) return 0;
  return TreeWalk(ctx, pdf).count(root, enough);
}

}  // namespace pelio::pdf
