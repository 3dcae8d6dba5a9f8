// Runs under tests/core/cloud/with-silent-keyring.sh: a private session bus
// whose Secret Service takes every call and never answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "browser.hpp"
#include "cloud/cloud_commands.hpp"
#include "cloud/token_store.hpp"
#include "failure_of.hpp"
#include "fake_cloud.hpp"
#include "shell/worker_pool.hpp"

namespace pelio::cloud {
namespace {

using testing::FakeCloud;
using testing::failure_of;
using Json = nlohmann::json;

constexpr const char* kNoAnswer = "The keyring did not answer";

TEST(SilentKeyring, EveryCallEndsAtItsTimeLimit) {
  TokenStore store(std::chrono::milliseconds(300));
  EXPECT_EQ(failure_of([&] { store.load("gdrive"); }), kNoAnswer);
  EXPECT_EQ(failure_of([&] { store.save("gdrive", {"a", "r", 1}); }), kNoAnswer);
  EXPECT_EQ(failure_of([&] { store.erase("gdrive"); }), kNoAnswer);
}

// How many calls the silent service has taken so far.
int keyring_calls() {
  const char* log = std::getenv("PELIO_SILENT_KEYRING_LOG");
  std::ifstream in(log ? log : "");
  int count = 0;
  for (std::string line; std::getline(in, line);) ++count;
  return count;
}

struct Home {
  std::filesystem::path root;
  Home() {
    std::string name = (std::filesystem::temp_directory_path() / "pelio-silent-keyring-XXXXXX").string();
    root = ::mkdtemp(name.data());
  }
  ~Home() { std::filesystem::remove_all(root); }
  shell::AppPaths paths() const {
    shell::AppPaths paths{root / "data", root / "config", root / "books", root / "tmp", root / "downloads"};
    paths.create_all();
    return paths;
  }
};

// The application closing while a sign-in waits on the keyring: the
// command ends with the keyring's message and the workers can be joined.
TEST(SilentKeyring, ClosingEndsACallWaitingOnTheKeyring) {
  FakeCloud cloud;
  Home home;
  shell::CoreContext context(home.paths(), {}, [](const std::string& url) { testing::follow_sign_in(url); });
  shell::CommandRegistry commands;
  register_cloud_commands(commands, context);
  auto settings = context.stores.open("pelio-settings.json");
  for (const char* field : {"auth_origin", "token_origin", "api_origin"})
    settings->set(std::string("pelio_cloud_gdrive_") + field, cloud.origin());
  settings->set("pelio_cloud_allow_loopback_http", "1");

  std::promise<std::string> outcome;
  const int calls_before = keyring_calls();
  {
    shell::WorkerPool workers(1);
    workers.post([&] {
      try {
        commands.invoke("cloud_connect", {{"provider", "gdrive"}});
        outcome.set_value("(linked)");
      } catch (const std::exception& error) {
        outcome.set_value(error.what());
      }
    });
    // The browser answered and the tokens are on their way to the keyring.
    while (keyring_calls() == calls_before) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    context.closing.close();
  }  // joins the worker
  EXPECT_EQ(outcome.get_future().get(), kNoAnswer);
}

}  // namespace
}  // namespace pelio::cloud
