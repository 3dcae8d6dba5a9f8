/*
 * Registers the commands for pending opens, chosen files, blobs and settings stores as lambdas
 * that take JSON arguments and return JSON. The lambdas keep references to the context and the
 * host state, so both must outlive the registered commands. File contents go through the blob
 * store: file_read adds the bytes there and answers with an id, which blob_release later gives
 * back. The store commands look their file up by path on each call.
 */
#include "shell/shell_commands.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include "util/ascii.hpp"

namespace pelio::shell {
namespace {

// Cuts after the last separator of either kind: "/a/b.epub" gives "b.epub", a path without
// separators is returned whole, and one ending in a separator gives an empty name.
std::string file_name_of(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Checks the grant before the caller touches the file system, so file_stat and file_read must take
// their path from here.
std::string require_granted_path(const Json& args, const GrantedPaths& granted) {
  const std::string path = require_string(args, "path");
  if (!granted.allowed(path)) throw CommandError("Access denied: the file was not chosen by the user");
  return path;
}

void register_open_with(CommandRegistry& commands, ShellState& state) {
  commands.add(
      "take_pending_open_file",
      [&state](const Json&) -> Json {
        auto path = state.pending_open.take();
        return path ? Json(*path) : Json(nullptr);
      },
      CommandThread::Immediate);
}

void register_files(CommandRegistry& commands, CoreContext& context, ShellState& state) {
  commands.add("file_stat", [&state](const Json& args) -> Json {
    const std::string path = require_granted_path(args, state.granted_paths);
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) throw CommandError(ec.message());
    // Something other than a regular file, such as a folder, is reported with size 0.
    const auto size = std::filesystem::is_regular_file(status) ? std::filesystem::file_size(path, ec) : 0;
    return {{"path", path}, {"name", file_name_of(path)}, {"size", size}};
  });
  commands.add("file_read", [&context, &state](const Json& args) -> Json {
    const std::string path = require_granted_path(args, state.granted_paths);
    BlobPtr blob = read_file_blob(path);
    // Taken before the reply is built, because the move into the blob store empties `blob`.
    const size_t size = blob->size();
    return {{"blobId", context.blobs.add(std::move(blob))}, {"size", size}};
  });
  commands.add("blob_release", [&context](const Json& args) -> Json {
    context.blobs.release(require_string(args, "blobId"));
    return nullptr;
  });
}

void register_stores(CommandRegistry& commands, CoreContext& context, ShellState& state) {
  // Copied into each store command below; the copies share the one context by reference.
  auto open = [&context](const Json& args) { return context.stores.open(require_string(args, "path")); };
  commands.add("store_load", [open](const Json& args) -> Json { return open(args)->entries(); });
  commands.add("store_reload", [open](const Json& args) -> Json {
    auto file = open(args);
    file->reload();
    return file->entries();
  });
  commands.add("store_set", [open](const Json& args) -> Json {
    // A missing "value" is stored as null under the key; the key itself is required.
    open(args)->set(require_string(args, "key"), args.value("value", Json(nullptr)));
    return nullptr;
  });
  commands.add("store_delete", [open](const Json& args) -> Json {
    open(args)->erase(require_string(args, "key"));
    return nullptr;
  });
  commands.add("store_clear", [open](const Json& args) -> Json {
    open(args)->clear();
    return nullptr;
  });
  commands.add("store_save", [open, &state](const Json& args) -> Json {
    auto file = open(args);
    // Without a scheduler from the host the file is written at once, before the command answers.
    if (state.schedule_save) {
      state.schedule_save(std::move(file));
    } else {
      file->save();
    }
    return nullptr;
  });
}

}  // namespace

bool is_openable_url(std::string_view url) {
  const std::string lower = util::ascii_lower(url.substr(0, 8));
  return lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("mailto:");
}

void register_shell_commands(CommandRegistry& commands, CoreContext& context, ShellState& state) {
  register_open_with(commands, state);
  register_files(commands, context, state);
  register_stores(commands, context, state);
}

}  // namespace pelio::shell
