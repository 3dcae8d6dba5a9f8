// A backup import killed at each of its steps keeps both of its parts (books
// in the database, highlights in the settings file) or neither, once the
// next start has run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../storage/temp_folder.hpp"
#include "backup/backup_commands.hpp"
#include "backup/pending_import.hpp"
#include "import_as_the_page_does.hpp"
#include "storage/storage_commands.hpp"

namespace pelio::backup {
namespace {

namespace fs = std::filesystem;
using testing::complete_pending_import;
using testing::merge_highlights;
using testing::stored_highlights;

// Fills both stores, and has two books so that the first progress event and the one at 100 percent
// are different moments.
constexpr const char* kBackup = R"({"_pelio": true, "version": 3,
    "books": [{"id": "theirs-1", "name": "one.txt"}, {"id": "theirs-2", "name": "two.txt"}],
    "fullTexts": {"theirs-1": "words"},
    "highlights": [{"id": 1, "text": "first"}, {"id": 2, "text": "second"}]})";

// In the order an import passes them. Killed at the first two, it must leave no trace; from
// AfterCommit on, the books are in the database and the highlights must follow.
enum class KillAt { FirstBookMerged, AllMergedBeforeCommit, AfterCommit, AfterSettingsSaved, AfterSettle, Never };

// Creates the folders before returning, so they exist by the time the context is built from these
// paths.
shell::AppPaths created_under(const fs::path& root) {
  auto paths = shell::AppPaths::under(root);
  paths.create_all();
  return paths;
}

// One run of the application: its core, its commands, its settings file.
struct AppRun {
  // The context is declared before the registry, so it is ready when the commands are registered
  // with it and is destroyed after them.
  explicit AppRun(const fs::path& root, shell::EventSink sink = {}) : context(created_under(root), std::move(sink)) {
    storage::register_storage_commands(commands, context);
    register_backup_commands(commands, context);
  }
  shell::SettingsFile& settings() { return *context.stores.open("pelio-settings.json"); }

  shell::CoreContext context;
  shell::CommandRegistry commands;
};

// Runs in the forked child and does not return. SIGKILL lets no destructor or exit handler run, so
// just what has reached the disk survives; the plain end uses _exit to keep the child out of the
// test runner's shutdown.
[[noreturn]] void import_and_die(const fs::path& root, KillAt at) {
  AppRun run(root, [at](const std::string& event, const shell::Json& progress) {
    if (event != "backup-progress") return;
    // The first event already ends the run for FirstBookMerged. Both kills happen inside the
    // import command, before it has committed.
    if (at == KillAt::FirstBookMerged || (at == KillAt::AllMergedBeforeCommit && progress["percent"] == 100))
      ::raise(SIGKILL);
  });
  const auto blob = run.context.blobs.add(shell::make_memory_blob(kBackup));
  const shell::Json answer = run.commands.invoke("backup_import", {{"blobId", blob}});
  if (at == KillAt::AfterCommit) ::raise(SIGKILL);
  merge_highlights(run.settings(), answer["parts"]);
  // Saved before settling. The other way round, a kill in between would drop the pending import
  // while the highlights were still in memory alone.
  run.settings().save();
  if (at == KillAt::AfterSettingsSaved) ::raise(SIGKILL);
  run.commands.invoke("backup_import_settle", {{"token", answer["pendingImport"]}});
  if (at == KillAt::AfterSettle) ::raise(SIGKILL);
  ::_exit(0);
}

std::vector<int> highlight_ids(const shell::SettingsFile& settings) {
  std::vector<int> ids;
  for (const auto& item : stored_highlights(settings)) ids.push_back(item["id"].get<int>());
  return ids;
}

TEST(BackupImportKilled, EachStepKeepsBothStoresOrNeitherAfterTheNextStart) {
  // The last column tells whether the next start finds an import to complete: after the commit it
  // does, until the import has been settled.
  const struct {
    KillAt at;
    bool imported;
    bool completed_at_start;
  } cases[] = {
      {KillAt::FirstBookMerged, false, false},   {KillAt::AllMergedBeforeCommit, false, false},
      {KillAt::AfterCommit, true, true},         {KillAt::AfterSettingsSaved, true, true},
      {KillAt::AfterSettle, true, false},        {KillAt::Never, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.at));
    storage::testing::TempFolder root;
    {
      // This run ends with its block, before the fork, because an open SQLite connection must not
      // be carried into a child process.
      AppRun before(root.path());
      before.commands.invoke("lib_put", {{"record", {{"id", "mine"}, {"name", "mine.txt"}}}});
      before.settings().set(testing::kHighlightsKey, R"([{"id": 100, "text": "mine"}])");
      before.settings().save();
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) import_and_die(root.path(), c.at);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Also guards the test itself: if an awaited event never came, the child would exit normally
    // and fail here.
    ASSERT_EQ(WIFSIGNALED(status), c.at != KillAt::Never) << "status " << status;

    AppRun next(root.path());
    EXPECT_EQ(complete_pending_import(next.commands, next.settings()), c.completed_at_start);
    EXPECT_FALSE(fs::exists(root.path() / "data" / kPendingImportFile));
    EXPECT_FALSE(next.commands.invoke("lib_get", {{"id", "mine"}}).is_null());
    for (const char* id : {"theirs-1", "theirs-2"})
      EXPECT_EQ(!next.commands.invoke("lib_get", {{"id", id}}).is_null(), c.imported) << id;
    // For AfterSettingsSaved the highlights are merged a second time at start. Matching by id
    // keeps the result at 100, 1, 2 without doubles.
    const std::vector<int> expected = c.imported ? std::vector<int>{100, 1, 2} : std::vector<int>{100};
    EXPECT_EQ(highlight_ids(next.settings()), expected);
    // What the next start completed is on disk, not only in memory.
    EXPECT_EQ(highlight_ids(shell::SettingsFile(root.path() / "data" / "pelio-settings.json")), highlight_ids(next.settings()));
  }
}

}  // namespace
}  // namespace pelio::backup
