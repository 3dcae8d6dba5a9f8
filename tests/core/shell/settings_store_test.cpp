/*
 * Checks that settings survive saving, damage, failing writes and a killed process. SettingsFile
 * holds the entries in memory and marks itself dirty until a save succeeds. SettingsStores opens
 * such files by name within one folder, and SettingsSaver saves them and reports failures through
 * a callback. Results are read back from disk, mostly through a fresh SettingsFile, so that memory
 * cannot hide a write that never happened.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "shell/command_registry.hpp"
#include "shell/settings_saver.hpp"
#include "shell/settings_store.hpp"
#include "util/atomic_file.hpp"
#include "util/read_file.hpp"

using namespace pelio::shell;
namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder's, so tests of this fixture never share one, even when
    // they run as separate processes.
    dir_ = fs::temp_directory_path() / ("pelio-settings-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SettingsStoreTest, SavesOnlyWhenChangedAndReloadsWhatWasSaved) {
  const auto path = dir_ / "pelio-settings.json";
  {
    SettingsFile file(path);
    file.set("pelio_theme", "dark");
    file.set("pelio_zoom", "1.5");
    file.erase("pelio_zoom");
    EXPECT_TRUE(file.dirty());
    file.save();
    EXPECT_FALSE(file.dirty());
  }
  SettingsFile again(path);
  EXPECT_EQ(again.entries(), (nlohmann::json{{"pelio_theme", "dark"}}));
  const auto listing = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
  EXPECT_EQ(listing, 1) << "no temporary file may be left behind";
}

TEST_F(SettingsStoreTest, SetsADamagedFileAsideAndStartsEmpty) {
  const auto path = dir_ / "pelio-settings.json";
  // The closing brace is missing, so the text cannot be parsed as JSON.
  pelio::util::write_file_atomically(path, std::string_view("{\"pelio_theme\": \"dark\""));
  SettingsFile file(path);
  EXPECT_TRUE(file.entries().empty());
  ASSERT_TRUE(file.set_aside().has_value());
  // The damaged text is kept byte for byte under the new name, and the old path is free for the
  // next save.
  EXPECT_EQ(pelio::util::read_file(*file.set_aside()), "{\"pelio_theme\": \"dark\"");
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(SettingsStoreTest, AFailingSaveIsToldOnceKeepsTheChangesAndWritesThemOnceItWorksAgain) {
  // The data folder is a plain file, so every write into it fails.
  const auto folder = dir_ / "data";
  pelio::util::write_file_atomically(folder, std::string_view("in the way"));
  std::vector<Json> told;
  SettingsSaver saver([&](const std::string& event, const Json& payload) {
    EXPECT_EQ(event, kSettingsSaveFailedEvent);
    told.push_back(payload);
  });
  SettingsStores stores(folder);
  auto file = stores.open("pelio-settings.json");

  // The second value is set after the first failure, so the later checks show that the newest
  // change is kept and not only the one whose save failed first.
  file->set("pelio_highlights", "[1]");
  EXPECT_FALSE(saver.save(*file));
  file->set("pelio_highlights", "[1,2]");
  EXPECT_FALSE(saver.save(*file));
  ASSERT_EQ(told.size(), 1u) << "told once, not at every change";
  EXPECT_EQ(told[0]["file"], "pelio-settings.json");
  // The exact wording depends on the system, so only its presence is checked.
  EXPECT_FALSE(told[0]["reason"].get<std::string>().empty());
  EXPECT_TRUE(file->dirty());
  EXPECT_EQ(file->get("pelio_highlights"), Json("[1,2]"));

  // Saving works again: the exit's save writes everything kept meanwhile.
  fs::remove(folder);
  fs::create_directories(folder);
  // Success also ends the silence: the saver tells of the next failure again, which the last step
  // relies on.
  EXPECT_TRUE(saver.save_all(stores));
  EXPECT_EQ(SettingsFile(folder / "pelio-settings.json").get("pelio_highlights"), Json("[1,2]"));

  // A later failure is a new one, and is told again.
  fs::remove_all(folder);
  pelio::util::write_file_atomically(folder, std::string_view("in the way"));
  file->set("pelio_bookmarks", "[3]");
  EXPECT_FALSE(saver.save(*file));
  EXPECT_EQ(told.size(), 2u);
}

TEST(SettingsSaveFailure, ReasonsInTheUsersWords) {
  const struct {
    int error;
    const char* reason;
  } cases[] = {{ENOSPC, "disk full"},
               {EDQUOT, "disk full"},
               {EROFS, "the data folder is read-only"},
               {EACCES, "no permission to write in the data folder"},
               {ENOTDIR, "not a directory"}};
  for (const auto& c : cases) {
    // The text "Cannot write x" must not show up in the result. Known codes get a phrase of their
    // own, and ENOTDIR shows the system's message starting with a small letter.
    EXPECT_EQ(save_failure_reason(std::system_error(c.error, std::system_category(), "Cannot write x")), c.reason);
  }
  // An exception without a system error code is passed on with its own text.
  EXPECT_EQ(save_failure_reason(std::runtime_error("odd")), "odd");
}

TEST_F(SettingsStoreTest, RefusesStoreNamesThatAreNotPlainJsonFiles) {
  SettingsStores stores(dir_);
  for (const char* name : {"../x.json", "a/b.json", "", ".json", "settings.txt", "..\\x.json"}) {
    EXPECT_THROW(stores.open(name), CommandError) << name;
  }
  // Opening a name twice gives the same store, so two callers cannot hold differing entries for
  // one file.
  EXPECT_EQ(stores.open("pelio-cloud.json"), stores.open("pelio-cloud.json"));
}

TEST_F(SettingsStoreTest, AProcessKilledWhileSavingLeavesTheOldOrTheNewFile) {
  const auto path = dir_ / "pelio-settings.json";
  // A value of 1 MiB makes each save long enough for the kill to have a good chance of landing
  // inside one.
  const std::string old_value(1 << 20, 'a');
  const std::string new_value(1 << 20, 'b');
  {
    SettingsFile file(path);
    file.set("pelio_highlights", old_value);
    file.save();
  }
  for (int round = 0; round < 5; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never returns into the test. It saves until it is killed, or prints the exception
    // and leaves through _exit, which skips the exit handlers inherited from the parent.
    if (child == 0) {
      // Forked from one parent, every child must still find temporary names
      // of its own beside those its killed forerunners left.
      try {
        SettingsFile file(path);
        for (int i = 0;; ++i) {
          file.set("pelio_highlights", i % 2 ? old_value : new_value);
          file.save();
        }
      } catch (const std::exception& error) {
        std::fprintf(stderr, "child: %s\n", error.what());
      }
      ::_exit(1);
    }
    // Waits 20, 35, 50, 65 and 80 ms in the five rounds, so the kill falls at different points of
    // the saving.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 15 * round));
    ::kill(child, SIGKILL);
    // Waiting for the child's end makes sure that nothing still writes when the file is read
    // below.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself in round " << round;

    // A file cut short would make parse throw, and a mixture of two saves would match neither
    // value.
    const auto saved = nlohmann::json::parse(pelio::util::read_file(path));
    const auto value = saved.at("pelio_highlights").get<std::string>();
    EXPECT_TRUE(value == old_value || value == new_value) << "round " << round;
  }
}
