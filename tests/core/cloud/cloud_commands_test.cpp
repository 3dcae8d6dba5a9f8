// Two installations of the reader (two homes) linking the same fake Google
// Drive and syncing their libraries through it with the bridge commands.
// Runs inside with-keyring.sh.
#include "cloud/cloud_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "browser.hpp"
#include "cloud/token_store.hpp"
#include "fake_cloud.hpp"
#include "storage/storage_commands.hpp"

namespace pelio::cloud {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::FakeCloud;
using Json = nlohmann::json;

// Reads in binary mode so that the bytes are searched as they lie on disk. A file that cannot be
// opened gives an empty string.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One installation: its own home folder, core context and commands.
struct Profile {
  // Declaration order matters: the context is built before the commands that are registered
  // against it, and is destroyed after them.
  std::filesystem::path home;
  shell::CoreContext context;
  shell::CommandRegistry commands;
  std::vector<std::string> answers;  // every command answer, as text

  // Static because it runs in the constructor's initialiser list, before the context exists. It
  // creates the folders first, so the context starts with them in place.
  static shell::AppPaths paths_under(const std::filesystem::path& home) {
    shell::AppPaths paths{home / "data", home / "config", home / "books", home / "tmp", home / "downloads"};
    paths.create_all();
    return paths;
  }

  // The callback stands in for the system browser: it requests the address and follows the
  // redirect itself, so cloud_connect can finish without a person.
  Profile(const std::filesystem::path& folder, const FakeCloud& cloud)
      : home(folder), context(paths_under(folder), {}, [](const std::string& url) { testing::follow_sign_in(url); }) {
    storage::register_storage_commands(commands, context);
    register_cloud_commands(commands, context);
    auto settings = context.stores.open("pelio-settings.json");
    // Gives keys such as pelio_cloud_gdrive_auth_origin, so sign-in, token and file requests all
    // go to the fake.
    for (const char* field : {"auth_origin", "token_origin", "api_origin"})
      settings->set(std::string("pelio_cloud_gdrive_") + field, cloud.origin());
    settings->set("pelio_cloud_allow_loopback_http", "1");
    settings->save();
  }

  // An answer is recorded after the command returns, so a command that throws leaves nothing in
  // the list.
  Json call(const std::string& name, Json args = Json::object()) {
    Json answer = commands.invoke(name, args);
    answers.push_back(answer.dump());
    return answer;
  }

  // What the page does for one sync: pull, merge the parts, push.
  Json sync() {
    // "parts" is null when there is nothing to merge. Otherwise the pulled highlights replace the
    // stored ones whole and are saved before the push starts.
    Json pulled = call("cloud_pull", {{"provider", "gdrive"}});
    if (!pulled["parts"].is_null() && pulled["parts"].contains("highlights")) {
      auto settings = context.stores.open("pelio-settings.json");
      settings->set("pelio_highlights", pulled["parts"]["highlights"].dump());
      settings->save();
    }
    const Json pushed = call("cloud_push", {{"provider", "gdrive"}});
    // No other installation pushes between the pull and the push here, so the remote must be
    // reported as unchanged.
    EXPECT_EQ(pushed["changed"], false);
    return pulled;
  }

  // Times are small made-up numbers; only their order matters to the scenarios.
  void read_book(const std::string& id, int page, int64_t when) {
    call("lib_put", {{"record", {{"id", id}, {"name", id + ".txt"}, {"lastOpened", when}, {"lastPage", page}, {"totalPages", 90}}}});
  }
  Json book(const std::string& id) { return call("lib_get", {{"id", id}}); }
};

// The process id in the folder name keeps test processes running side by side apart. The cloud is
// declared before the profiles, so it is still there when they are destroyed.
struct TwoProfiles : ::testing::Test {
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("pelio-cloud-profiles-" + std::to_string(::getpid()));
  FakeCloud cloud;
  std::unique_ptr<Profile> first;
  std::unique_ptr<Profile> second;

  void SetUp() override {
    std::filesystem::remove_all(root);
    first = std::make_unique<Profile>(root / "first", cloud);
    second = std::make_unique<Profile>(root / "second", cloud);
  }
  void TearDown() override {
    // The keyring is shared by the session and outlives both homes, so a token left there would
    // reach the next test.
    TokenStore().erase("gdrive");
    // Both profiles go before their folders are deleted, so no live context is using them.
    first.reset();
    second.reset();
    std::filesystem::remove_all(root);
  }
};

TEST_F(TwoProfiles, HighlightAndBookTravelAndNoTokenIsLeftInFilesOrAnswers) {
  EXPECT_TRUE(first->call("cloud_status")["active"].is_null());
  EXPECT_EQ(first->call("cloud_connect", {{"provider", "gdrive"}}), (Json{{"active", "gdrive"}, {"label", "Google Drive"}}));
  first->read_book("b1", 12, 1000);
  const Json highlight = {{"id", 1}, {"bookKey", "b1"}, {"text", "It was a bright cold day"}, {"color", "yellow"}};
  auto settings = first->context.stores.open("pelio-settings.json");
  settings->set("pelio_highlights", Json::array({highlight}).dump());
  settings->save();
  EXPECT_TRUE(first->sync()["parts"].is_null()) << "nothing to pull on the first link";
  EXPECT_EQ(cloud.files_named("library.pelio").size(), 1u);

  // Linking is per installation, even with the keyring of this session shared.
  EXPECT_TRUE(second->call("cloud_status")["active"].is_null());
  second->call("cloud_connect", {{"provider", "gdrive"}});
  EXPECT_EQ(second->call("cloud_status")["active"], "gdrive");
  const Json pulled = second->sync();
  ASSERT_TRUE(pulled["parts"].is_object());
  EXPECT_EQ(pulled["parts"]["highlights"], Json::array({highlight}));
  EXPECT_EQ(second->book("b1")["lastPage"], 12);
  EXPECT_GT(second->call("cloud_status")["lastSync"].get<int64_t>(), 0);

  // The fake gives every sign-in the refresh token refresh-1. Files are searched for the access
  // token currently in force, answers for the prefix that every granted access token has.
  for (const auto* profile : {first.get(), second.get()}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(profile->home)) {
      if (!entry.is_regular_file()) continue;
      const std::string text = read_text(entry.path());
      EXPECT_THAT(text, Not(HasSubstr("refresh-1"))) << entry.path();
      EXPECT_THAT(text, Not(HasSubstr(cloud.access_token()))) << entry.path();
    }
    for (const auto& answer : profile->answers) {
      EXPECT_THAT(answer, Not(HasSubstr("refresh-1")));
      EXPECT_THAT(answer, Not(HasSubstr("access-")));
    }
  }
}

// Follows two books through alternating syncs. The first part checks that an older page from the
// other machine does not replace a newer one, the second that a local deletion survives a remote
// copy that still has the book.
TEST_F(TwoProfiles, ReadingOnIsNotRolledBackAndDeletedBooksStayDeleted) {
  first->call("cloud_connect", {{"provider", "gdrive"}});
  second->call("cloud_connect", {{"provider", "gdrive"}});
  first->read_book("b1", 10, 1000);
  first->read_book("b2", 3, 1000);
  first->sync();
  second->sync();
  second->read_book("b1", 12, 1500);  // read a little on the other machine
  second->sync();

  // This record is both later (2000 against 1500) and further on (page 50 against 12) than the one
  // the second machine pushed, so the merge must keep it.
  first->read_book("b1", 50, 2000);  // read from page 10 to 50 here, then the session ends
  EXPECT_FALSE(first->sync()["parts"].is_null()) << "the other machine's push is merged";
  EXPECT_EQ(first->book("b1")["lastPage"], 50);
  EXPECT_TRUE(first->sync()["parts"].is_null()) << "our own last push is not merged again";
  EXPECT_EQ(first->book("b1")["lastPage"], 50);

  second->sync();
  EXPECT_EQ(second->book("b1")["lastPage"], 50);

  second->call("lib_delete", {{"id", "b2"}});
  first->read_book("b1", 51, 3000);
  first->sync();  // the remote now comes from the first machine, still holding b2
  second->sync();
  EXPECT_TRUE(second->book("b2").is_null()) << "a book deleted here came back";
  // Page 51 arriving shows that the pull did merge the remote, so b2 staying away is not just a
  // skipped merge.
  EXPECT_EQ(second->book("b1")["lastPage"], 51);
}

TEST_F(TwoProfiles, RemoteThatIsNotABackupStopsTheSyncAndDisconnectUnlinks) {
  first->call("cloud_connect", {{"provider", "gdrive"}});
  // Valid JSON under the name that the sync looks for, but not a backup. The empty id lets the
  // fake choose one.
  const std::string id = cloud.add_file({"", "library.pelio", "application/json", {}, "{\"mine\":true}", {}, 0});
  // Written as try and catch because the message is checked too. ADD_FAILURE records the failure
  // without throwing, so the rest still runs.
  try {
    first->call("cloud_pull", {{"provider", "gdrive"}});
    ADD_FAILURE() << "pull succeeded";
  } catch (const shell::CommandError& error) {
    EXPECT_STREQ(error.what(), "Remote file is not a valid .pelio backup");
  }
  // The push must refuse as well, and the next line checks that the user's own file was not
  // overwritten.
  EXPECT_THROW(first->call("cloud_push", {{"provider", "gdrive"}}), shell::CommandError);
  EXPECT_EQ(cloud.file(id)->content, "{\"mine\":true}");

  first->call("cloud_disconnect", {{"provider", "gdrive"}});
  EXPECT_TRUE(first->call("cloud_status")["active"].is_null());
  // Unlinking has to clear both places: the token in the keyring and the sync record in this
  // installation's store.
  EXPECT_EQ(TokenStore().load("gdrive"), std::nullopt);
  EXPECT_FALSE(first->context.stores.open("pelio-cloud.json")->get("meta:gdrive").has_value());
}

}  // namespace
}  // namespace pelio::cloud
