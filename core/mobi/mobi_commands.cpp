#include "mobi/mobi_commands.hpp"

#include "library/embedded_cover.hpp"
#include "mobi/mobi_book.hpp"
#include "text/layout_json.hpp"
#include "util/work_deadline.hpp"

namespace pelio::mobi {

using shell::Json;


void register_mobi_commands(shell::CommandRegistry& registry, shell::CoreContext& context) {
  registry.add("mobi_load", [&blobs = context.blobs](const Json& args) {
    const shell::BlobPtr blob = blobs.get(shell::require_string(args, "blobId"));
    const util::WorkDeadline deadline(util::kOpenTimeLimit, "Opening the book");
    MobiBook book = load_mobi(blob->view());
    Json result = text::layout_json(book.text);
    result["bookTitle"] = text::optional_json(book.title);
    result["author"] = text::optional_json(book.author);
    result["cover"] = text::optional_json(library::embedded_cover_data_url(book.cover));
    result["textPath"] = text_path_name(book.path);
    result["text"] = std::move(book.text);
    return result;
  });
}

}  // namespace pelio::mobi
