/*
 * Registers one command that checks its two text arguments, builds the whole PDF in memory and
 * passes the bytes to storage, whose answer becomes the command's.
 */
#include "print/print_commands.hpp"

#include <span>

#include "print/text_pdf.hpp"
#include "storage/print_files.hpp"

namespace pelio::print {

// The handler keeps a reference to `context`, which must therefore outlive the registered command.
void register_print_commands(shell::CommandRegistry& registry, shell::CoreContext& context) {
  registry.add("print_text", [&context](const shell::Json& args) {
    const std::string name = shell::require_string(args, "name");
    const std::string text = shell::require_string(args, "text");
    const std::string pdf = build_text_pdf(name, text, [&context](int percent) {
      context.emit("print-progress", {{"percent", percent}});
    });
    return storage::print_and_open(context.paths.print_dir, name, std::as_bytes(std::span(pdf.data(), pdf.size())),
                                   context.open);
  });
}

}  // namespace pelio::print
