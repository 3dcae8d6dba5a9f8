#include "shell/download_commands.hpp"

#include <system_error>

#include "shell/downloads.hpp"
#include "shell/file_manager.hpp"

namespace pelio::shell {
namespace {

std::span<const std::byte> text_bytes(const std::string& text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

Json save(CoreContext& context, const Json& args) {
  const std::string name = require_string(args, "name");
  const auto text = args.find("text");
  try {
    if (text != args.end() && text->is_string()) {
      return {{"name", write_download(context.paths.downloads_dir, name, text_bytes(text->get_ref<const std::string&>()))}};
    }
    const BlobPtr blob = context.blobs.get(require_string(args, "blobId"));
    return {{"name", write_download(context.paths.downloads_dir, name, blob->bytes())}};
  } catch (const std::system_error& error) {
    throw CommandError(error.code().message());
  }
}

// Shows a file written into the downloads folder, selected in the file
// manager; where no file manager answers on the bus, opens the folder with
// the desktop's opener. Only a plain name of a file that is there is taken.
Json show_file(CoreContext& context, const Json& args) {
  const std::string name = require_string(args, "name");
  const std::filesystem::path& folder = context.paths.downloads_dir;
  std::error_code ec;
  if (name != safe_download_name(name) || !std::filesystem::is_regular_file(folder / name, ec)) {
    throw CommandError("That file is no longer in the downloads folder");
  }
  if (!show_in_file_manager(folder / name)) context.open(folder.string());
  return nullptr;
}

}  // namespace

void register_download_commands(CommandRegistry& commands, CoreContext& context) {
  commands.add("download_save", [&context](const Json& args) { return save(context, args); });
  commands.add("download_show_file", [&context](const Json& args) { return show_file(context, args); });
}

}  // namespace pelio::shell
