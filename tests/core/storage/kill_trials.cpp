// Crash-safety trials: a child process writes settings, library records,
// book files and full texts, then imports a backup (a book and a highlight),
// in a loop and reports each finished round on a pipe; the parent kills it
// with SIGKILL at a random moment, runs what the next start runs (an import
// cut short after its commit is completed), and checks that every
// acknowledged round is there and intact and that the round cut short left
// nothing half-written: an import's book and highlight are both there or
// neither is.
// Usage: pelio_kill_trials [trials]   (default 5)
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <thread>

#include "../backup/import_as_the_page_does.hpp"
#include "backup/backup_commands.hpp"
#include "shell/core_context.hpp"
#include "shell/settings_store.hpp"
#include "storage/book_file_store.hpp"
#include "storage/full_text_store.hpp"
#include "storage/library_database.hpp"
#include "storage/library_store.hpp"
#include "storage/storage_commands.hpp"
#include "temp_folder.hpp"
#include "util/atomic_file.hpp"

namespace {

namespace fs = std::filesystem;
using pelio::storage::Json;

// Both processes use these paths. The settings path repeats the name that App::settings opens,
// because the check also reads that file with a SettingsFile of its own.
struct Store {
  fs::path folder;
  fs::path database() const { return folder / "pelio.db"; }
  fs::path books() const { return folder / "books"; }
  fs::path settings() const { return folder / "pelio-settings.json"; }
};

// Ids and contents all follow from the round number, so the parent can work out what the child
// wrote without any record of it.
std::string book_id(long round) { return "book-" + std::to_string(round); }
std::string imported_id(long round) { return "import-" + std::to_string(round); }

// The highlight's id is the round number itself, which is how store_intact pairs it with the book
// imported in the same round.
std::string backup_of_round(long round) {
  return Json{{"_pelio", true},
              {"version", 3},
              {"books", {{{"id", imported_id(round)}, {"name", "Import " + std::to_string(round) + ".epub"}}}},
              {"highlights", {{{"id", round}, {"text", "passage " + std::to_string(round)}}}}}
      .dump();
}

// The application's core over the trial's folder, with the commands a backup import uses.
struct App {
  explicit App(const Store& store) : context(paths_of(store)) {
    pelio::storage::register_storage_commands(commands, context);
    pelio::backup::register_backup_commands(commands, context);
  }
  static pelio::shell::AppPaths paths_of(const Store& store) {
    pelio::shell::AppPaths paths;
    // Data and settings share one folder so that the core works on the files Store names.
    paths.data_dir = paths.config_dir = store.folder;
    paths.books_dir = store.books();
    paths.print_dir = store.folder / "print";
    paths.downloads_dir = store.folder / "downloads";
    return paths;
  }
  pelio::shell::SettingsFile& settings() { return *context.stores.open("pelio-settings.json"); }

  // Declared before the registry, so it outlives the commands registered with it.
  pelio::shell::CoreContext context;
  pelio::shell::CommandRegistry commands;
};

// Sizes vary from a few bytes to a few hundred kilobytes so kills land in
// the middle of writes of every length.
std::string book_bytes(long round) {
  // Seeding with the round makes the bytes repeatable in another process. The first draw sets the
  // length, 16 to 300,015 bytes, and the later ones fill it, so changing the order of draws
  // changes the file.
  std::mt19937 rng(static_cast<unsigned>(round));
  std::string bytes(static_cast<size_t>(rng() % 300'000) + 16, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  return bytes;
}

std::string full_text(long round) {
  std::string text;
  // Round 7 gives 207 sentences, "word7 page 0. " to "word7 page 206. ". The round number in each
  // one keeps a text of another round from comparing equal.
  for (long i = 0; i < 200 + round % 50; ++i) text += "word" + std::to_string(round) + " page " + std::to_string(i) + ". ";
  return text;
}

// Adding one keeps size and lastOpened of round 0 apart from 0, the value a record gets when the
// field is missing.
Json record(long round) {
  return Json{{"id", book_id(round)}, {"name", "Book " + std::to_string(round) + ".epub"},
              {"title", "Title " + std::to_string(round)}, {"size", round + 1}, {"lastOpened", round + 1}};
}

// Runs in the child and ends only by the kill or by _Exit. A round is reported after all its
// writes have returned, so each number on the pipe is a promise the parent may hold the store to.
[[noreturn]] void write_rounds(const Store& store, long first, int ack_fd) {
  pelio::storage::LibraryDatabase database(store.database());
  pelio::storage::LibraryStore library(database);
  pelio::storage::FullTextStore texts(database);
  const pelio::storage::BookFileStore books(store.books());
  App app(store);
  // The trial's own values and the import go through this one instance, not through two copies of
  // the same file.
  pelio::shell::SettingsFile& settings = app.settings();
  for (long round = first;; ++round) {
    const std::string bytes = book_bytes(round);
    books.save(book_id(round), std::as_bytes(std::span(bytes)));
    library.put(record(round));
    texts.put(book_id(round), full_text(round));
    settings.set("trials.lastRound", round);
    // Twenty slots are reused in turn, so round 20 overwrites slot 0. Lengths from 0 to 996 make
    // the settings file shrink as well as grow between saves.
    settings.set("trials.history." + std::to_string(round % 20), std::string(static_cast<size_t>(round % 997), 'x'));
    settings.save();
    const auto blob = app.context.blobs.add(pelio::shell::make_memory_blob(backup_of_round(round)));
    // The import takes two steps: the command answers, then finish_import completes it with the
    // settings. A kill between them can leave work that store_intact has to complete first.
    const Json answer = app.commands.invoke("backup_import", {{"blobId", blob}});
    pelio::backup::testing::finish_import(app.commands, settings, answer);
    // A write this small to a pipe is not split, so the parent reads whole numbers. A failed write
    // exits with 3, which the parent can tell from death by signal.
    if (::write(ack_fd, &round, sizeof round) != sizeof round) std::_Exit(3);
  }
}

// The last round the child acknowledged, -1 when none.
long last_acknowledged(int fd, long before) {
  // Collects the numbers still in the pipe after the child's death. The loop ends at end of file,
  // and `before` stands when nothing was left.
  long round = before, value = 0;
  while (::read(fd, &value, sizeof value) == sizeof value) round = value;
  return round;
}

bool database_intact(const fs::path& file, std::string& why) {
  sqlite3* db = nullptr;
  // Without the create flag a missing file is an error rather than a new empty database. Write
  // access lets SQLite recover the log a killed process left behind.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    why = "database does not open";
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* check = nullptr;
  // A sound database answers with the single row "ok", and otherwise with rows of problems, so the
  // first row decides. The && chain steps only a statement that was prepared.
  bool ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
  // The statement goes first, because sqlite3_close refuses a connection that still has one;
  // finalizing null does nothing.
  sqlite3_finalize(check);
  sqlite3_close(db);
  if (!ok) why = "integrity check failed";
  return ok;
}

// Every round up to `acknowledged` must be whole; the round after it may be
// missing or whole, never partly there.
bool store_intact(const Store& store, long acknowledged, std::string& why) {
  // A kill can come before the database exists, so a missing file is not a failure by itself; the
  // checks below decide whether a round is lost.
  if (fs::exists(store.database()) && !database_intact(store.database(), why)) return false;
  {
    // The block ends this App before the settings are opened again below, so the check reads what
    // reached the disk.
    App next_start(store);
    pelio::backup::testing::complete_pending_import(next_start.commands, next_start.settings());
  }
  pelio::shell::SettingsFile settings(store.settings());
  if (settings.set_aside()) return why = "settings file did not parse", false;
  const auto last = settings.get("trials.lastRound");
  // The saved round may be ahead of the acknowledged one, when the kill fell between the save and
  // the report; only a smaller number is a loss.
  if (acknowledged >= 0 && (!last || last->get<long>() < acknowledged)) return why = "settings lost a saved round", false;

  pelio::storage::LibraryDatabase database(store.database());
  pelio::storage::LibraryStore library(database);
  pelio::storage::FullTextStore texts(database);
  const pelio::storage::BookFileStore books(store.books());
  std::set<long> highlights;
  for (const auto& item : pelio::backup::testing::stored_highlights(settings)) highlights.insert(item["id"].get<long>());
  // With acknowledged = 4, rounds 0 to 4 are required and 5 is optional; with -1 only round 0 is
  // looked at, as optional. Rounds of earlier trials are checked again each time.
  for (long round = 0; round <= acknowledged + 1; ++round) {
    const bool required = round <= acknowledged;
    const std::string id = book_id(round);
    const Json stored = library.get(id);
    // A missing record is wrong only for a required round, but one that is there must match in
    // either case. The text and the book file below follow the same rule.
    if (stored.is_null() ? required : stored["title"] != record(round)["title"] || stored["size"] != round + 1)
      return why = "record " + id + (stored.is_null() ? " missing" : " damaged"), false;
    const auto text = texts.get(id);
    if (text ? *text != full_text(round) : required) return why = "full text of " + id + " missing or damaged", false;
    if (books.exists(id)) {
      if (books.load(id)->view() != book_bytes(round)) return why = "book file " + id + " damaged", false;
    } else if (required) {
      return why = "book file " + id + " missing", false;
    }
    const bool book_imported = !library.get(imported_id(round)).is_null();
    const bool highlight_imported = highlights.contains(round);
    // Book and highlight must agree; both may be missing only in the round that was not
    // acknowledged.
    if (book_imported != highlight_imported || (required && !book_imported))
      return why = "import " + std::to_string(round) + (book_imported ? " lost its highlight" : highlight_imported ? " lost its book" : " missing"), false;
  }
  return true;
}

// The count is only reported: a temporary file left by a killed write does not fail a trial.
size_t leftover_temporary_files(const Store& store) {
  size_t count = 0;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(store.folder, ec))
    if (pelio::util::is_atomic_temp_name(entry.path().filename().string())) ++count;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::atoi(argv[1]) : 5;
  // All trials share this folder, so each writer starts on what the previous kill left behind.
  pelio::storage::testing::TempFolder folder;
  const Store store{folder.path()};
  std::mt19937 rng(std::random_device{}());
  long acknowledged = -1;
  int intact = 0;
  for (int trial = 1; trial <= trials; ++trial) {
    // The parent closes its copy of the write end after the fork; otherwise reading after the kill
    // would wait for ever instead of reaching end of file.
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return 2;
    // The parent has no database open here, since store_intact closes its own before returning; a
    // SQLite connection must not be carried across a fork.
    const pid_t child = ::fork();
    if (child < 0) return 2;
    if (child == 0) {
      ::close(pipe_fds[0]);
      // Starts again at the round that was cut short, writing over whatever part of it exists. It
      // never returns, so the child does not reach the parent's code.
      write_rounds(store, acknowledged + 1, pipe_fds[1]);
    }
    ::close(pipe_fds[1]);
    // Let it finish a few rounds, then kill it part-way through another.
    const auto wanted = static_cast<int>(rng() % 4);
    long value = 0;
    for (int i = 0; i < wanted && ::read(pipe_fds[0], &value, sizeof value) == sizeof value; ++i) acknowledged = value;
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20'000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Read only after waitpid, when no more numbers can arrive. Rounds finished during the sleep
    // thus count as acknowledged and become required.
    acknowledged = last_acknowledged(pipe_fds[0], acknowledged);
    ::close(pipe_fds[0]);
    // An ordinary exit means that the writer failed by itself. The trial is not counted as intact,
    // so the whole run fails.
    if (!WIFSIGNALED(status)) {
      std::fprintf(stderr, "trial %d: the writer stopped by itself (status %d)\n", trial, status);
      continue;
    }
    std::string why;
    if (store_intact(store, acknowledged, why)) {
      ++intact;
    } else {
      std::fprintf(stderr, "trial %d: after round %ld: %s\n", trial, acknowledged, why.c_str());
    }
  }
  std::printf("kill trials: %d / %d intact (%ld rounds acknowledged, %zu temporary files left by killed writes)\n",
              intact, trials, acknowledged + 1, leftover_temporary_files(store));
  // 0 means every trial was intact and 1 that some were not; 2 is returned above when a pipe or
  // fork fails.
  return intact == trials ? 0 : 1;
}
