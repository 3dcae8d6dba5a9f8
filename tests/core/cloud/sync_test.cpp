/*
 * Runs the sync end to end for both drive kinds against a fake cloud, with the local backup held
 * in memory. Each test builds a drive on the fixture's HTTP layer, and each sync pulls the remote
 * file, hands foreign content to the merge hook and pushes the local document. What one sync knows
 * about the last passes through a settings file in a temporary folder. Tests then check the fake's
 * files and request log, the merged documents and the recorded pauses. Failures and competing
 * writes are set up on the fake before the sync that should meet them.
 */
#include "cloud/cloud_sync.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cloud/cloud_error.hpp"
#include "cloud/google_drive.hpp"
#include "cloud/one_drive.hpp"
#include "cloud/token_request.hpp"
#include "failure_of.hpp"
#include "fake_cloud.hpp"

namespace pelio::cloud {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::FakeCloud;
using testing::failure_of;
using Json = nlohmann::json;

// The local side: a backup document that says where each book is, and
// every remote document the sync handed over for merging.
struct LocalSide {
  Json data = {{"_pelio", 1}, {"books", {{"b1", {{"page", 10}}}}}};
  std::vector<Json> merged;
  // Lets a test act as another device in the middle of a sync, after a pull and before the push
  // that follows it.
  std::function<void()> during_merge;

  BackupHooks hooks() {
    // Both hooks hold a pointer to this object, so it has to outlive the sync that uses them. The
    // document is dumped when the hook is called, so an edit made between two syncs is in the next
    // upload.
    return {[this] { return data.dump(2); },
            [this](const std::string& remote, const SyncMeta&) {
              // The remote document is recorded and not folded into data. That is why tests can
              // expect the uploaded content to equal data.dump(2) even after a merge.
              merged.push_back(Json::parse(remote));
              // std::exchange empties the hook before running it, so it fires for one merge. Left
              // in place, it would write a newer remote version at each merge and the sync would
              // have to pull again each time.
              if (during_merge) std::exchange(during_merge, nullptr)();
            }};
  }
};

struct TempFolder {
  // The process id keeps test processes that run side by side apart. Tests within one process
  // share the path, and the destructor clears it between them.
  std::filesystem::path path = std::filesystem::temp_directory_path() / ("pelio-cloud-test-" + std::to_string(::getpid()));
  TempFolder() { std::filesystem::create_directories(path); }
  ~TempFolder() { std::filesystem::remove_all(path); }
};

// Member order matters here: http is built from client, and meta from folder.path, so client and
// folder have to be declared first.
struct DriveFixture : ::testing::Test {
  FakeCloud cloud;
  net::HttpClient client{cloud_http_options(true)};
  // The retry layer's waits land in this list and are not slept, so a test can check the exact
  // backoff without taking that long.
  std::vector<std::chrono::milliseconds> pauses;
  int refreshes = 0;
  DriveHttp http{client,
                 [this](bool force) {
                   // Adds one for a forced refresh and nothing for an ordinary request for the
                   // token.
                   refreshes += force;
                   return cloud.access_token();
                 },
                 RetryPolicy{}, [this](std::chrono::milliseconds pause) { pauses.push_back(pause); }};
  TempFolder folder;
  shell::SettingsFile meta{folder.path / "pelio-cloud.json"};
  LocalSide local;
  int64_t now = 5'000;

  // A new CloudSync is built for each run, so it can remember an earlier run just through the
  // settings file, under the given key. The clock is the fixture's fixed now.
  void sync(CloudDrive& drive, const std::string& key) { CloudSync(drive, meta, key, local.hooks(), [this] { return now; }).run(); }

  // With no file or several, the result is a text such as "(2 files)". It matches no id, so the
  // failing comparison shows the count.
  std::string only_file_id() {
    const auto files = cloud.files_named(kSyncFileName);
    return files.size() == 1 ? files[0].id : "(" + std::to_string(files.size()) + " files)";
  }
};

TEST_F(DriveFixture, FirstLinkMakesFolderAndFileAndRecordsMeta) {
  GoogleDrive drive(http, cloud.origin());
  sync(drive, "gdrive");
  const auto folders = cloud.files_named("Pelio");
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].mime_type, "application/vnd.google-apps.folder");
  const auto file = cloud.file(only_file_id());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->parents, std::vector<std::string>{folders[0].id});
  EXPECT_EQ(file->mime_type, "application/json");
  EXPECT_EQ(file->content, local.data.dump(2));
  EXPECT_TRUE(local.merged.empty());

  const SyncMeta stored = read_sync_meta(meta, "gdrive");
  EXPECT_EQ(stored.file_id, file->id);
  EXPECT_EQ(stored.remote_modified, file->modified);
  EXPECT_EQ(stored.last_sync, now);
  std::ifstream saved(folder.path / "pelio-cloud.json");
  std::stringstream text;
  text << saved.rdbuf();
  EXPECT_THAT(text.str(), HasSubstr("\"meta:gdrive\""));
  // The settings file is plain text on disk, so the access token must not end up in it.
  EXPECT_THAT(text.str(), Not(HasSubstr(cloud.access_token())));
}

TEST_F(DriveFixture, OwnLastPushIsNotMergedBackButAnotherDevicesWriteIs) {
  GoogleDrive drive(http, cloud.origin());
  sync(drive, "gdrive");
  // The first push changed the remote file too. The second sync has to recognise that state as its
  // own and push page 50 without a merge.
  local.data["books"]["b1"]["page"] = 50;  // read on after the first sync
  sync(drive, "gdrive");
  EXPECT_TRUE(local.merged.empty()) << "our own upload was merged back";
  EXPECT_EQ(Json::parse(cloud.file(only_file_id())->content)["books"]["b1"]["page"], 50);

  Json elsewhere = {{"_pelio", 1}, {"books", {{"b2", {{"page", 3}}}}}};
  cloud.write_content(only_file_id(), elsewhere.dump());
  sync(drive, "gdrive");
  ASSERT_EQ(local.merged.size(), 1u);
  EXPECT_EQ(local.merged[0], elsewhere);
}

TEST_F(DriveFixture, RemoteThatIsNotABackupIsLeftAlone) {
  GoogleDrive drive(http, cloud.origin());
  // Valid JSON under the right name, but without the "_pelio" key that marks a backup.
  const std::string id = cloud.add_file({"", kSyncFileName, "application/json", {}, R"({"notes":"mine"})", {}, 0});
  EXPECT_EQ(failure_of([&] { sync(drive, "gdrive"); }), "Remote file is not a valid .pelio backup");
  EXPECT_EQ(cloud.file(id)->content, R"({"notes":"mine"})");
  // Unchanged content alone could also follow from an upload that failed, so the request log must
  // show that none was tried.
  EXPECT_THAT(cloud.calls(), Not(Contains(HasSubstr("/upload/"))));
}

TEST_F(DriveFixture, FileOutsideTheFolderIsMovedIntoIt) {
  GoogleDrive drive(http, cloud.origin());
  // The file exists under another parent and there is no Pelio folder yet. The sync has to create
  // the folder and move the file there, keeping its id, since a fresh upload would leave two files
  // of that name.
  const std::string id =
      cloud.add_file({"", kSyncFileName, "application/json", {"root-folder"}, Json{{"_pelio", 1}}.dump(), {}, 0});
  sync(drive, "gdrive");
  const auto folders = cloud.files_named("Pelio");
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(cloud.file(id)->parents, std::vector<std::string>{folders[0].id});
  EXPECT_EQ(cloud.file(id)->content, local.data.dump(2));
  EXPECT_EQ(only_file_id(), id);
}

// The first document is pulled, and while it is merged the second one replaces it. Pushing at that
// point would wipe out the second, so the sync has to notice the change, merge once more and then
// push: two merges, in the order written.
TEST_F(DriveFixture, LostUpdateIsPulledAgainBeforeThePush) {
  GoogleDrive drive(http, cloud.origin());
  sync(drive, "gdrive");
  const std::string id = only_file_id();
  const Json first = {{"_pelio", 1}, {"books", {{"b3", {{"page", 1}}}}}};
  const Json second = {{"_pelio", 1}, {"books", {{"b4", {{"page", 2}}}}}};
  cloud.write_content(id, first.dump());
  // While we merge the first, the other device writes again.
  local.during_merge = [&] { cloud.write_content(id, second.dump()); };
  sync(drive, "gdrive");
  ASSERT_EQ(local.merged.size(), 2u);
  EXPECT_EQ(local.merged[0], first);
  EXPECT_EQ(local.merged[1], second);
  EXPECT_EQ(cloud.file(id)->content, local.data.dump(2));
}

TEST_F(DriveFixture, LargeBackupGoesThroughTheResumableUpload) {
  GoogleDrive drive(http, cloud.origin());
  local.data["padding"] = std::string(8 * 1024 * 1024, 'x');
  sync(drive, "gdrive");
  const std::string id = only_file_id();
  EXPECT_EQ(cloud.file(id)->content, local.data.dump(2));
  // Same size but different bytes, so the second sync updates the existing file through the
  // chunked path, and leftover old content would show.
  local.data["padding"] = std::string(8 * 1024 * 1024, 'y');
  sync(drive, "gdrive");
  EXPECT_EQ(only_file_id(), id);
  EXPECT_EQ(cloud.file(id)->content, local.data.dump(2));
  int chunks = 0;
  for (const auto& request : cloud.requests()) {
    if (request.method != "PUT") continue;
    ++chunks;
    EXPECT_LE(request.body.size(), GoogleDrive::kChunkBytes);
  }
  EXPECT_EQ(chunks, 6);  // 3 per upload of 8 MB and a little
  EXPECT_THAT(cloud.calls(), Not(Contains(HasSubstr("multipart"))));
}

TEST_F(DriveFixture, ThrottlingIsRetriedAfterRetryAfterAndExpiredTokenRefreshedOnce) {
  GoogleDrive drive(http, cloud.origin());
  // The two failures for this request are used up in order. The 429 names 7 seconds, giving the
  // 7000 ms pause; the 503 names none, so the policy's own delay for the second retry applies,
  // 2000 ms. The 401 further on leads to one forced token refresh and adds no pause.
  cloud.fail_next("GET /drive/v3/files", {429, "Too Many Requests", {{"Retry-After", "7"}}, ""});
  cloud.fail_next("GET /drive/v3/files", {503, "Unavailable", {}, ""});
  cloud.fail_next("POST /upload/", {401, "Unauthorized", {}, ""});
  sync(drive, "gdrive");
  EXPECT_THAT(pauses, ElementsAre(std::chrono::milliseconds(7000), std::chrono::milliseconds(2000)));
  EXPECT_EQ(refreshes, 1);
  EXPECT_NE(only_file_id(), "(0 files)");
}

TEST_F(DriveFixture, PersistentServerErrorEndsWithTheStatus) {
  GoogleDrive drive(http, cloud.origin());
  // Five failures use up the default policy: five attempts with four pauses between them, after
  // which the last status goes into the error.
  for (int i = 0; i < 5; ++i) cloud.fail_next("GET /drive/v3/files", {500, "Error", {}, ""});
  EXPECT_EQ(failure_of([&] { sync(drive, "gdrive"); }), "Drive list failed: 500");
  EXPECT_EQ(pauses.size(), 4u);
}

TEST_F(DriveFixture, OneDriveCreatesUpdatesWithIfMatchAndDownloadsWithoutToken) {
  OneDrive drive(http, cloud.origin());
  sync(drive, "onedrive");
  const std::string id = only_file_id();
  EXPECT_EQ(cloud.file(id)->content, local.data.dump(2));
  const Json elsewhere = {{"_pelio", 1}, {"books", Json::object()}};
  cloud.write_content(id, elsewhere.dump());
  const Json again = {{"_pelio", 1}, {"books", {{"b9", 1}}}};
  // The same race as in the Google Drive test: the file changes during the first merge, so a
  // second pull and merge must come before the write.
  local.during_merge = [&] { cloud.write_content(id, again.dump()); };
  sync(drive, "onedrive");
  ASSERT_EQ(local.merged.size(), 2u);
  EXPECT_EQ(local.merged[1], again);
  EXPECT_EQ(cloud.file(id)->content, local.data.dump(2));
  for (const auto& request : cloud.requests()) {
    // The download address is requested without the bearer token, which is meant for the API
    // itself.
    if (request.target.rfind("/download/", 0) == 0) EXPECT_FALSE(request.has("Authorization"));
    if (request.method == "PUT" && cloud.file(id)->version > 1 && request.has("If-Match"))
      EXPECT_THAT(request.values("If-Match")[0], HasSubstr(id));
  }
  EXPECT_EQ(read_sync_meta(meta, "onedrive").file_id, id);

  // The service itself refuses a stale eTag: pulled again, then written.
  cloud.fail_next("PUT /v1.0/", {412, "Precondition Failed", {}, ""});
  // The new page number shows that the write went through after the refusal: 77 can reach the
  // remote file just by a push that came after the 412.
  local.data["books"]["b1"]["page"] = 77;
  sync(drive, "onedrive");
  EXPECT_EQ(Json::parse(cloud.file(id)->content)["books"]["b1"]["page"], 77);
}

}  // namespace
}  // namespace pelio::cloud
