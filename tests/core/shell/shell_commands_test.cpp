/*
 * Runs the shell's bridge commands through a registry, as a caller would, and checks their JSON
 * answers and errors. The fixture registers them with a CoreContext, which holds the blobs that
 * file_read fills, and with a ShellState, which holds the granted paths and the pending file.
 * Tests set up the state directly and then invoke the command that reads it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/core_context.hpp"
#include "shell/shell_commands.hpp"
#include "util/atomic_file.hpp"
#include "util/read_file.hpp"

using namespace pelio::shell;
namespace fs = std::filesystem;

class ShellCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by process id only, so the tests of one process use the same folder in turn, and each
    // starts by clearing it.
    root_ = fs::temp_directory_path() / ("pelio-shell-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    AppPaths paths{root_ / "data", root_ / "config", root_ / "data/books", root_ / "print"};
    paths.create_all();
    context_ = std::make_unique<CoreContext>(paths);
    register_shell_commands(commands_, *context_, state_);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  std::unique_ptr<CoreContext> context_;
  CommandRegistry commands_;
  ShellState state_;
};

TEST_F(ShellCommandsTest, ReadsOnlyFilesTheUserChose) {
  const auto chosen = root_ / "chosen.txt";
  const auto other = root_ / "other.txt";
  pelio::util::write_file_atomically(chosen, std::string_view("chosen bytes"));
  pelio::util::write_file_atomically(other, std::string_view("secret"));
  state_.granted_paths.grant(chosen.string());

  const auto stat = commands_.invoke("file_stat", {{"path", chosen.string()}});
  EXPECT_EQ(stat["name"], "chosen.txt");
  // "chosen bytes" is 12 bytes long.
  EXPECT_EQ(stat["size"], 12);
  // The answer carries only an id; the bytes themselves wait in the context's blobs under it.
  const auto read = commands_.invoke("file_read", {{"path", chosen.string()}});
  EXPECT_EQ(context_->blobs.get(read["blobId"])->view(), "chosen bytes");

  EXPECT_THROW(commands_.invoke("file_read", {{"path", other.string()}}), CommandError);
  // A detour through x/.. leads to the same ungranted file and must not get round the check.
  EXPECT_THROW(commands_.invoke("file_read", {{"path", (root_ / "x/../other.txt").string()}}), CommandError);
}

TEST_F(ShellCommandsTest, ReportsTheSystemsReasonForAnUnreadableChosenPath) {
  const auto folder = root_ / "folder.pdf";
  fs::create_directories(folder);
  // With the grant in place the command gets past the permission check, so the error comes from
  // the reading itself.
  state_.granted_paths.grant(folder.string());
  try {
    commands_.invoke("file_read", {{"path", folder.string()}});
    FAIL() << "reading a folder must fail";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("Is a directory"), std::string::npos) << error.what();
  }
}

TEST_F(ShellCommandsTest, TakePendingOpenFileAnswersOnceThenNull) {
  state_.pending_open.store("/books/a.EPUB");
  EXPECT_EQ(commands_.invoke("take_pending_open_file", {}), "/books/a.EPUB");
  // The first call emptied the slot, and an empty slot is answered with null rather than an error.
  EXPECT_TRUE(commands_.invoke("take_pending_open_file", {}).is_null());
}

TEST_F(ShellCommandsTest, StoreCommandsPersistThroughSave) {
  const Json file = {{"path", "pelio-settings.json"}};
  // No store_load comes first: setting a key works on a store that has not been loaded by command.
  commands_.invoke("store_set", {{"path", "pelio-settings.json"}, {"key", "pelio_theme"}, {"value", "sepia"}});
  commands_.invoke("store_save", file);
  EXPECT_EQ(Json::parse(pelio::util::read_file(root_ / "data/pelio-settings.json")), (Json{{"pelio_theme", "sepia"}}));
  EXPECT_THROW(commands_.invoke("store_load", {{"path", "../pelio.db"}}), CommandError);
  EXPECT_THROW(commands_.invoke("nope", {}), CommandError);
}

TEST(OpenableUrl, OnlyHttpHttpsAndMailto) {
  // The scheme is compared without regard to case.
  EXPECT_TRUE(is_openable_url("HTTPS://example.org"));
  EXPECT_TRUE(is_openable_url("mailto:a@b.c"));
  EXPECT_FALSE(is_openable_url("file:///etc/passwd"));
  EXPECT_FALSE(is_openable_url("javascript:alert(1)"));
}
