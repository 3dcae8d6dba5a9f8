/*
 * Answers the page's backup commands: export, import, and the two that complete an import. An
 * import commits its library part to the database, while its settings parts go back to the page,
 * which merges them and then settles the import by token. A pending file, written before the
 * merge, carries those parts across a stop in between; the token recorded by the merge's own
 * transaction tells whether that file belongs to a committed import. The commands share one
 * database object.
 */
#include "backup/backup_commands.hpp"

#include <memory>

#include "backup/backup_merge.hpp"
#include "backup/backup_writer.hpp"
#include "backup/pending_import.hpp"
#include "backup/safety_copy.hpp"
#include "shell/command_failure.hpp"
#include "shell/downloads.hpp"

namespace pelio::backup {
namespace {

using shell::CommandError;

// Sends "backup-progress" events, one per whole percent.
class ProgressEvents {
 public:
  ProgressEvents(shell::CoreContext& context, std::string phase) : context_(context), phase_(std::move(phase)) {}

  // Rounds down and skips repeats: with 300 steps, step 1 sends 0, step 2 nothing and step 3 sends
  // 1. Zero steps count as 100 percent, which avoids the division.
  void operator()(size_t done, size_t total) {
    const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    if (percent == last_) return;
    last_ = percent;
    context_.emit("backup-progress", {{"phase", phase_}, {"percent", percent}});
  }

 private:
  shell::CoreContext& context_;
  std::string phase_;
  // Not a real percent, so a first 0 is still sent.
  int last_ = -1;
};

Json settings_entries(shell::CoreContext& context) { return context.stores.open(std::string(kSettingsFile))->entries(); }

Json export_backup(shell::CoreContext& context, storage::LibraryDatabase& database) {
  const auto now = Clock::now();
  const Json settings = settings_entries(context);
  ProgressEvents progress(context, "export");
  BackupSummary summary;
  const std::string name = shell::write_download_with(context.paths.downloads_dir, backup_file_name(now), [&](std::ostream& out) {
    // std::ref keeps the last percent in this one object; a copy inside a std::function would
    // count on its own.
    summary = write_backup(database, settings, out, std::ref(progress), now);
  });
  return {{"name", name},
          {"books", summary.books},
          {"highlights", summary.highlights},
          {"bookmarks", summary.bookmarks},
          {"folders", summary.folders}};
}

Json import_backup(shell::CoreContext& context, storage::LibraryDatabase& database, const Json& args) {
  const auto blob = context.blobs.get(shell::require_string(args, "blobId"));
  const auto bytes = blob->bytes();
  // Parsed before anything is written: an unusable file throws here with the library untouched.
  const BackupFile backup = read_backup({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  const auto& data_dir = context.paths.data_dir;
  // Its file would be replaced by this import's: the earlier one is completed first.
  if (committed_pending_import(data_dir, database))
    throw CommandError("An earlier import is still being completed; try again in a moment");
  const auto copy = write_safety_copy(database, settings_entries(context), data_dir / "backups");
  const PendingImport pending{new_import_token(), backup.page_parts};
  // Must precede the merge: if the process stops right after the commit, this file still holds the
  // parts for backup_pending_import to return.
  write_pending_import(data_dir, pending);
  ProgressEvents progress(context, "import");
  MergeCounts counts;
  try {
    counts = merge_backup({database, context.paths.books_dir}, backup, std::ref(progress), pending.token);
  } catch (...) {
    // The merge rolled back and its token with it, so these parts have no committed import to
    // complete.
    drop_pending_import(data_dir, pending.token);
    throw;
  }
  return {{"books", counts.books_added},
          {"booksUpdated", counts.books_updated},
          {"booksSkipped", counts.books_skipped},
          {"fullTexts", counts.full_texts},
          {"version", backup.version},
          {"exportedAt", backup.exported_at ? Json(*backup.exported_at) : Json(nullptr)},
          {"safetyCopy", copy.string()},
          {"parts", backup.page_parts},
          {"pendingImport", pending.token}};
}

// The page has merged the parts of import `token` into its settings map and
// they have reached us: they are written now, then the pending file goes.
Json settle_import(shell::CoreContext& context, storage::LibraryDatabase& database, const Json& args) {
  const std::string token = shell::require_string(args, "token");
  // If saving throws, the pending file stays and the parts can be merged again; the reverse order
  // could lose them.
  context.stores.open(std::string(kSettingsFile))->save();
  settle_pending_import(context.paths.data_dir, database, token);
  return nullptr;
}

// An import whose database part was committed but whose settings part the
// page never saved (the process was stopped in between): its parts, for the
// page to merge again.
Json pending_import(shell::CoreContext& context, storage::LibraryDatabase& database) {
  const auto pending = committed_pending_import(context.paths.data_dir, database);
  if (!pending) return nullptr;
  return {{"token", pending->token}, {"parts", pending->parts}};
}

}  // namespace

void register_backup_commands(shell::CommandRegistry& registry, shell::CoreContext& context) {
  // Each handler holds a share of the database, which lives as long as they do; context is held by
  // reference and must outlive them.
  const auto database = std::make_shared<storage::LibraryDatabase>(context.paths.config_dir / "pelio.db");
  registry.add("backup_export", [database, &context](const Json&) {
    return shell::as_command([&] { return export_backup(context, *database); });
  });
  registry.add("backup_import", [database, &context](const Json& args) {
    return shell::as_command([&] { return import_backup(context, *database, args); });
  });
  registry.add("backup_import_settle", [database, &context](const Json& args) {
    return shell::as_command([&] { return settle_import(context, *database, args); });
  });
  registry.add("backup_pending_import", [database, &context](const Json&) {
    return shell::as_command([&] { return pending_import(context, *database); });
  });
}

}  // namespace pelio::backup
