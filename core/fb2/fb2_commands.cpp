/*
 * Registers the command that turns a stored blob into a parsed book and returns it as JSON. The
 * handler keeps a reference to the context's blobs, so the context must outlive the registered
 * command.
 */
#include "fb2/fb2_commands.hpp"

#include "fb2/fb2_book.hpp"
#include "library/embedded_cover.hpp"
#include "text/layout_json.hpp"
#include "util/work_deadline.hpp"

namespace pelio::fb2 {

using shell::Json;


void register_fb2_commands(shell::CommandRegistry& registry, shell::CoreContext& context) {
  registry.add("fb2_load", [&blobs = context.blobs](const Json& args) {
    const shell::BlobPtr blob = blobs.get(shell::require_string(args, "blobId"));
    // Stays in scope until the return, so it spans parsing, layout and the cover.
    const util::WorkDeadline deadline(util::kOpenTimeLimit, "Opening the book");
    Fb2Book book = load_fb2(blob->view());
    // The layout must be computed before book.text is moved into the result below.
    Json result = text::layout_json(book.text);
    result["bookTitle"] = text::optional_json(book.title);
    result["author"] = text::optional_json(book.author);
    result["cover"] = text::optional_json(library::embedded_cover_data_url(book.cover));
    result["text"] = std::move(book.text);
    return result;
  });
}

}  // namespace pelio::fb2
