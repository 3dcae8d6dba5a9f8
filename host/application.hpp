#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bridge.hpp"
#include "gobject_ptr.hpp"
#include "remote_load_blocker.hpp"
#include "scheme.hpp"
#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"
#include "shell/data_folder_lock.hpp"
#include "shell/settings_saver.hpp"
#include "shell/shell_commands.hpp"
#include "shell/worker_pool.hpp"

namespace pelio::host {

// The pelio process: a single-instance GtkApplication with one window
// ("main", "Pelio", 800 × 600) showing the front end in a web view.
class Application {
 public:
  // `automation` allows WebDriver sessions (and runs the process on its own).
  explicit Application(bool automation);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  ~Application();

  int run(std::vector<std::string> args);

 private:
  static void on_startup(GApplication*, gpointer self);
  static void on_activate(GApplication*, gpointer self);
  static void on_open(GApplication*, GFile** files, gint count, const gchar*, gpointer self);
  static int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer self);
  static void on_shutdown(GApplication*, gpointer self);

  void build_services();
  void register_commands();
  void create_window();
  void read_start_up_arguments(GApplicationCommandLine* command_line);
  void receive_open_url(const std::string& url);
  void present_window();
  void close_after_page();
  void schedule_settings_save(std::shared_ptr<shell::SettingsFile> file);
  void open_with_desktop(const std::string& path_or_url);
  std::string document_start_script();

  bool automation_;
  // Held until everything below is gone, so the folder is saved and closed
  // before another process may take it.
  std::optional<shell::DataFolderLock> data_folder_lock_;
  bool data_folder_busy_ = false;  // another process holds the data folder
  std::string start_up_failure_;
  GObjectPtr<GtkApplication> app_;
  std::unique_ptr<shell::CoreContext> core_;
  shell::CommandRegistry commands_;
  shell::ShellState shell_state_;
  GObjectPtr<WebKitWebContext> web_context_;
  GObjectPtr<WebKitUserContentManager> content_manager_;
  std::unique_ptr<RemoteLoadBlocker> remote_loads_;
  std::unique_ptr<Bridge> bridge_;
  std::unique_ptr<SchemeHandler> scheme_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<shell::SettingsSaver> settings_saver_;
  std::set<std::shared_ptr<shell::SettingsFile>> unsaved_;
  bool save_timer_ = false;
  bool closing_ = false;  // the window waits for the page before it goes
  // Declared last so it is destroyed first: no task may outlive what it uses.
  std::unique_ptr<shell::WorkerPool> workers_;
};

}  // namespace pelio::host
