#pragma once
#include <cstddef>
#include <memory>
#include <string_view>

#include <cmark-gfm.h>

namespace pelio::text {

// A GitHub-flavoured Markdown syntax tree (cmark-gfm with the table,
// strike-through, autolink and task-list extensions, and footnotes).
//
// Every allocation of the parse is counted against a budget: the library
// copies a link reference's destination into each use, so a few hundred
// kilobytes of source can ask for gigabytes (and it aborts the process past
// 1 GB). Past the budget the parse is abandoned and all its memory freed.
class GfmDocument {
 public:
  // Throws std::runtime_error when the tree would need more than
  // `memory_budget` bytes.
  GfmDocument(std::string_view utf8, size_t memory_budget);
  ~GfmDocument();
  GfmDocument(const GfmDocument&) = delete;
  GfmDocument& operator=(const GfmDocument&) = delete;

  cmark_node* root() const { return root_; }

 private:
  struct Allocator;
  std::unique_ptr<Allocator> allocator_;  // declared first: freed last
  cmark_node* root_ = nullptr;
};

// The type name the extensions give their nodes ("table", "table_row",
// "strikethrough", "tasklist" …), or the core name.
std::string_view node_type_name(cmark_node* node);

}  // namespace pelio::text
