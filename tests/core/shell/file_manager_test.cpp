/*
 * Runs the download_show_file command in three settings: a fake file manager on the session bus, a
 * bus where none answers, and no reachable bus. Requests go in through the command registry, and
 * their effect shows in two places: the URIs the fake records, and the paths the context's
 * callback puts into opened_. The fake serves its calls on a thread of its own, because the test
 * thread is busy inside invoke when the request arrives. The tests need a session bus in the
 * environment, on which no other program answers as the file manager.
 */
#include "shell/file_manager.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/core_context.hpp"
#include "shell/download_commands.hpp"
#include "util/atomic_file.hpp"

using namespace pelio::shell;
namespace fs = std::filesystem;

namespace {

// GDBus checks incoming calls against this description, so a call to another method, or one with
// other argument types, is refused before it reaches on_call.
constexpr const char* kInterfaceXml = R"(
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startupId" direction="in"/>
    </method>
  </interface>
</node>)";

// Answers as the desktop's file manager on the session bus and records the
// items it was asked to show. Runs its own main loop on a thread.
class FakeFileManager {
 public:
  // context_ is declared before loop_, so it already exists when the loop is made from it.
  FakeFileManager() : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
    // GDBus delivers an object's calls to the context that is the thread default at registration.
    // Without this push they would go to the default context, which nothing here runs.
    g_main_context_push_thread_default(context_);
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // A private connection rather than the one GDBus shares within the process, so that the
    // destructor can close it without cutting off another user.
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    bus_ = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, nullptr);
    g_free(address);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr);
    static const GDBusInterfaceVTable vtable = {&FakeFileManager::on_call, nullptr, nullptr, {}};
    // The registration keeps its own reference to the interface description, which is why the node
    // can be released straight after.
    registration_ = g_dbus_connection_register_object(bus_, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable,
                                                      this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    // The name is claimed only after the object is registered, so a call sent to the name finds
    // the object in place.
    GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
    g_main_context_pop_thread_default(context_);
    // The constructor popped the context first: a pushed context is owned by its thread, and the
    // loop could not run it from here otherwise.
    thread_ = std::thread([this] {
      g_main_context_push_thread_default(context_);
      g_main_loop_run(loop_);
      g_main_context_pop_thread_default(context_);
    });
  }
  FakeFileManager(const FakeFileManager&) = delete;
  FakeFileManager& operator=(const FakeFileManager&) = delete;
  // The thread is joined before anything is released, so on_call can no longer run while the
  // connection, the lock and the records go away.
  ~FakeFileManager() {
    // Quit from inside the loop: a quit called before the thread has
    // entered the loop would be lost, and the join would wait for ever.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(
        quit,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_, nullptr);
    g_source_attach(quit, context_);
    g_source_unref(quit);
    thread_.join();
    g_dbus_connection_unregister_object(bus_, registration_);
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  // Registering an object returns 0 on failure, so a non-zero id means that calls can arrive.
  bool ready() const { return bus_ != nullptr && registration_ != 0; }
  // Gives a copy made under the lock, as the loop thread may be adding to the list. Each inner
  // vector holds the URIs of one ShowItems call.
  std::vector<std::vector<std::string>> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* manager = static_cast<FakeFileManager*>(self);
    if (std::string(method) == "ShowItems") {
      GVariant* uris = g_variant_get_child_value(parameters, 0);
      gsize count = 0;
      const gchar** items = g_variant_get_strv(uris, &count);
      {
        std::lock_guard lock(manager->mutex_);
        // Recorded before the reply goes out, so a caller that waited for the answer finds its
        // call in calls().
        manager->calls_.emplace_back(items, items + count);
      }
      // Only the array is freed: its strings belong to uris, which must therefore live until they
      // have been copied.
      g_free(items);
      g_variant_unref(uris);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  GMainContext* context_;
  GMainLoop* loop_;
  GDBusConnection* bus_ = nullptr;
  guint registration_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::vector<std::string>> calls_;
};

class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart, and the removal clears
    // what an earlier process with the same id left.
    root_ = fs::temp_directory_path() / ("pelio-file-manager-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    downloads_ = root_ / "downloads";
    fs::create_directories(downloads_);
    pelio::util::write_file_atomically(downloads_ / "Moby Dick (1).epub", std::string_view("book"));
    context_ = std::make_unique<CoreContext>(
        AppPaths{root_ / "data", root_ / "config", root_ / "data/books", root_ / "print", downloads_}, EventSink{},
        [this](const std::string& path) { opened_.push_back(path); });
    register_download_commands(commands_, *context_);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  fs::path downloads_;
  std::vector<std::string> opened_;
  // Declared before commands_ and so destroyed after it: the registered commands were given this
  // context.
  std::unique_ptr<CoreContext> context_;
  CommandRegistry commands_;
};

TEST_F(FileManagerTest, ShowsTheDownloadedFileSelectedInTheFileManager) {
  FakeFileManager manager;
  ASSERT_TRUE(manager.ready());

  commands_.invoke("download_show_file", {{"name", "Moby Dick (1).epub"}});

  // The path becomes a URI with each space as %20, while the parentheses stay as they are.
  const std::string uri = "file://" + downloads_.string() + "/Moby%20Dick%20(1).epub";
  EXPECT_EQ(manager.calls(), (std::vector<std::vector<std::string>>{{uri}}));
  EXPECT_TRUE(opened_.empty());
}

TEST_F(FileManagerTest, OpensTheFolderWhereNoFileManagerAnswers) {
  // The direct call only reports failure. Opening the folder is the command's part, so opened_
  // holds one entry after both calls.
  EXPECT_FALSE(show_in_file_manager(downloads_ / "Moby Dick (1).epub"));
  commands_.invoke("download_show_file", {{"name", "Moby Dick (1).epub"}});
  EXPECT_EQ(opened_, std::vector<std::string>{downloads_.string()});
}

TEST_F(FileManagerTest, OpensTheFolderWithoutASessionBus) {
  // Copied into a string, since the pointer from getenv may become invalid once setenv changes the
  // variable.
  const std::string bus = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root_ / "no-bus").string()).c_str(), 1);
  commands_.invoke("download_show_file", {{"name", "Moby Dick (1).epub"}});
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
  EXPECT_EQ(opened_, std::vector<std::string>{downloads_.string()});
}

TEST_F(FileManagerTest, ShowsNothingButAFileOfTheDownloadsFolder) {
  FakeFileManager manager;
  ASSERT_TRUE(manager.ready());
  pelio::util::write_file_atomically(root_ / "secret.txt", std::string_view("x"));
  fs::create_directories(downloads_ / "folder");
  // In turn: a file that exists outside the folder, a directory, a missing file, no name, and a
  // path that leaves the folder by way of an existing subfolder.
  for (const char* name : {"../secret.txt", "folder", "gone.pdf", "", "folder/../../secret.txt"}) {
    EXPECT_THROW(commands_.invoke("download_show_file", {{"name", name}}), CommandError) << name;
  }
  EXPECT_TRUE(manager.calls().empty());
  EXPECT_TRUE(opened_.empty());
}

}  // namespace
