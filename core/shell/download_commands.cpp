#include "shell/download_commands.hpp"

#include <system_error>

#include "shell/downloads.hpp"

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

}  // namespace

void register_download_commands(CommandRegistry& commands, CoreContext& context) {
  commands.add("download_save", [&context](const Json& args) { return save(context, args); });
  commands.add("download_show_folder", [&context](const Json&) -> Json {
    std::error_code ec;
    if (!std::filesystem::is_directory(context.paths.downloads_dir, ec)) throw CommandError("No downloads yet");
    context.open(context.paths.downloads_dir.string());
    return nullptr;
  });
}

}  // namespace pelio::shell
