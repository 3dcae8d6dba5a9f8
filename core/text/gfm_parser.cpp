#include "text/gfm_parser.hpp"

#include <cmark-gfm-core-extensions.h>

#include <csetjmp>
#include <cstdlib>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>

namespace pelio::text {

// The library's allocator has no context argument: a new block comes from
// the allocator of the document being made on this thread (a thread-local
// pointer), and each block's header names its owner. The headers link the
// blocks into their owner's list, so an abandoned parse is freed without
// the library's help.
struct GfmDocument::Allocator {
  struct alignas(std::max_align_t) Header {
    Allocator* owner;
    Header* previous;
    Header* next;
    size_t size;
  };

  explicit Allocator(size_t budget_bytes) : budget(budget_bytes), enclosing(current) { current = this; }
  ~Allocator() {
    while (blocks) {
      Header* next = blocks->next;
      std::free(blocks);
      blocks = next;
    }
    current = enclosing;
  }

  void link(Header* header, size_t size) {
    header->owner = this;
    header->size = size;
    header->previous = nullptr;
    header->next = blocks;
    if (blocks) blocks->previous = header;
    blocks = header;
    used += size;
  }

  void unlink(Header* header) {
    if (header->previous) header->previous->next = header->next;
    else blocks = header->next;
    if (header->next) header->next->previous = header->previous;
    used -= header->size;
  }

  // Out of memory or over budget: while a parse runs, it is abandoned.
  [[noreturn]] void give_up() {
    if (parsing) std::longjmp(escape, 1);
    std::abort();  // what the library's own allocator does
  }

  void* allocate(size_t size, bool zeroed) {
    if (size > budget || (parsing && used + size > budget)) give_up();
    void* raw = zeroed ? std::calloc(1, sizeof(Header) + size) : std::malloc(sizeof(Header) + size);
    if (!raw) give_up();
    link(static_cast<Header*>(raw), size);
    return static_cast<Header*>(raw) + 1;
  }

  void* reallocate(void* block, size_t size) {
    if (!block) return allocate(size, false);
    Header* header = static_cast<Header*>(block) - 1;
    if (size > budget || (parsing && used - header->size + size > budget)) give_up();
    unlink(header);
    void* raw = std::realloc(header, sizeof(Header) + size);
    if (!raw) {
      link(header, header->size);
      give_up();
    }
    link(static_cast<Header*>(raw), size);
    return static_cast<Header*>(raw) + 1;
  }

  void release(void* block) {
    if (!block) return;
    Header* header = static_cast<Header*>(block) - 1;
    unlink(header);
    std::free(header);
  }

  static void* c_calloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) current->give_up();
    return current->allocate(count * size, true);
  }
  static Allocator& owner_of(void* block) { return *(static_cast<Header*>(block) - 1)->owner; }
  static void* c_realloc(void* block, size_t size) {
    return block ? owner_of(block).reallocate(block, size) : current->allocate(size, false);
  }
  static void c_free(void* block) {
    if (block) owner_of(block).release(block);
  }

  static thread_local Allocator* current;
  size_t budget;
  size_t used = 0;
  Header* blocks = nullptr;
  Allocator* enclosing;
  bool parsing = false;
  std::jmp_buf escape;
  cmark_mem mem{&c_calloc, &c_realloc, &c_free};
};

thread_local GfmDocument::Allocator* GfmDocument::Allocator::current = nullptr;

namespace {

void register_extensions_once() {
  static std::once_flag once;
  std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

// Only C calls between the jump point and the allocator: nothing with a
// destructor is skipped when the parse is abandoned.
cmark_node* parse(const char* data, size_t size, cmark_mem* mem) {
  cmark_parser* parser = cmark_parser_new_with_mem(CMARK_OPT_FOOTNOTES, mem);
  for (const char* name : {"table", "strikethrough", "autolink", "tasklist"})
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
  cmark_parser_feed(parser, data, size);
  cmark_node* root = cmark_parser_finish(parser);
  cmark_parser_free(parser);
  return root;
}

}  // namespace

GfmDocument::GfmDocument(std::string_view utf8, size_t memory_budget)
    : allocator_(std::make_unique<Allocator>(memory_budget)) {
  register_extensions_once();
  Allocator& allocator = *allocator_;
  allocator.parsing = true;
  if (setjmp(allocator.escape) != 0) {
    allocator.parsing = false;
    throw std::runtime_error("the document is too large to show: converting it needs more than " +
                             std::to_string(memory_budget >> 20) + " MB");
  }
  root_ = parse(utf8.data(), utf8.size(), &allocator.mem);
  allocator.parsing = false;
}

GfmDocument::~GfmDocument() { cmark_node_free(root_); }

std::string_view node_type_name(cmark_node* node) { return cmark_node_get_type_string(node); }

}  // namespace pelio::text
