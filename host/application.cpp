#include "application.hpp"

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "core_modules.hpp"
#include "drag_drop.hpp"
#include "epub_input_relay.hpp"
#include "file_dialog.hpp"
#include "main_loop.hpp"
#include "shell/openable.hpp"
#include "util/atomic_file.hpp"
#include "web_view.hpp"

#ifndef PELIO_APP_ID
#define PELIO_APP_ID "app.pelio.Reader"
#endif
#ifndef PELIO_VERSION
#define PELIO_VERSION "0.1.6"
#endif

namespace pelio::host {
namespace {

constexpr int kSettingsSaveDelayMs = 150;
// How long a closing window waits for the page to store what it holds
// (the running reading session) before it goes anyway.
constexpr int kCloseWaitMs = 2500;
// How long a start waits for a process that is closing on the same data
// folder before it says that the folder is in use.
constexpr auto kDataFolderPatience = std::chrono::milliseconds(2000);
constexpr const char* kDataFolderBusy = "Pelio is already running with this library";

bool has_session_bus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime && g_file_test((std::string(runtime) + "/bus").c_str(), G_FILE_TEST_EXISTS);
}

GApplicationFlags application_flags(bool automation) {
  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN | G_APPLICATION_HANDLES_COMMAND_LINE);
  // One instance per user, but never at the price of not starting: without a
  // session bus, or under WebDriver, the process simply runs on its own.
  if (automation || !has_session_bus()) flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
  return flags;
}

std::string uri_of_file(GFile* file) { return take_string(g_file_get_uri(file)); }

}  // namespace

Application::Application(bool automation) : automation_(automation) {}

Application::~Application() = default;

int Application::run(std::vector<std::string> args) {
  app_.reset(gtk_application_new(PELIO_APP_ID, application_flags(automation_)));
  g_set_application_name("Pelio");
  g_signal_connect(app_.get(), "startup", G_CALLBACK(on_startup), this);
  g_signal_connect(app_.get(), "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(app_.get(), "open", G_CALLBACK(on_open), this);
  g_signal_connect(app_.get(), "command-line", G_CALLBACK(on_command_line), this);
  g_signal_connect(app_.get(), "shutdown", G_CALLBACK(on_shutdown), this);

  // Registering decides whether this process is the primary instance (its
  // "startup" runs now and takes the data folder) or hands its files to the
  // running one over the session bus.
  GError* raw_error = nullptr;
  if (!g_application_register(G_APPLICATION(app_.get()), nullptr, &raw_error)) {
    GErrorPtr error(raw_error);
    std::cerr << "pelio: " << (error ? error->message : "could not register the application") << '\n';
    return 1;
  }
  // A primary instance of its own (no session bus, --automation, another
  // bus) whose data folder another process holds cannot hand anything over.
  if (data_folder_busy_) {
    std::cerr << kDataFolderBusy << '\n';
    return 1;
  }
  if (!start_up_failure_.empty()) {
    std::cerr << "error while building shell application: " << start_up_failure_ << '\n';
    return 1;
  }

  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return g_application_run(G_APPLICATION(app_.get()), static_cast<int>(args.size()), argv.data());
}

void Application::on_startup(GApplication*, gpointer self) {
  auto* app = static_cast<Application*>(self);
  try {
    app->build_services();
  } catch (const std::exception& error) {
    // "startup" cannot fail; run() reports it instead of starting.
    app->start_up_failure_ = error.what();
  }
}

void Application::build_services() {
  auto paths = shell::AppPaths::from_environment(PELIO_APP_ID);
  const char* pelio_home = std::getenv("PELIO_HOME");
  if (!(pelio_home && *pelio_home)) {
    if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) paths.downloads_dir = downloads;
  }
  paths.create_all();
  // Nothing in the folder is touched before it is ours: the sweep below
  // would take a running process's temporaries.
  data_folder_lock_ = shell::DataFolderLock::take(paths.data_dir, kDataFolderPatience);
  if (!data_folder_lock_) {
    data_folder_busy_ = true;
    return;
  }
  // Temporaries of writes a crash or a kill cut short (downloads are the user's folder, not ours).
  for (const auto& dir : {paths.data_dir, paths.config_dir, paths.books_dir, paths.print_dir})
    util::remove_stale_temp_files(dir);
  core_ = std::make_unique<shell::CoreContext>(
      paths, [this](const std::string& event, const shell::Json& payload) { if (bridge_) bridge_->emit(event, payload); },
      [this](const std::string& target) { open_with_desktop(target); });
  settings_saver_ = std::make_unique<shell::SettingsSaver>(core_->emit);
  shell_state_.schedule_save = [this](std::shared_ptr<shell::SettingsFile> file) {
    run_on_main([this, file = std::move(file)] { schedule_settings_save(file); });
  };
  workers_ = std::make_unique<shell::WorkerPool>(4);
  register_commands();

  web_context_.reset(create_web_context(automation_));
  content_manager_.reset(webkit_user_content_manager_new());
  remote_loads_ = std::make_unique<RemoteLoadBlocker>(content_manager_.get());
  bridge_ = std::make_unique<Bridge>(content_manager_.get(), commands_, *workers_, core_->blobs);
  scheme_ = std::make_unique<SchemeHandler>(web_context_.get(), *core_, *workers_);
  if (automation_) {
    g_signal_connect(web_context_.get(), "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                       WebKitApplicationInfo* info = webkit_application_info_new();
                       webkit_application_info_set_name(info, "Pelio");
                       webkit_application_info_set_version(info, 0, 1, 6);
                       webkit_automation_session_set_application_info(session, info);
                       webkit_application_info_unref(info);
                       g_signal_connect(session, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*, gpointer app) -> WebKitWebView* {
                                          return static_cast<Application*>(app)->view_;
                                        }),
                                        self);
                     }),
                     this);
  }
}

void Application::register_commands() {
  shell::register_shell_commands(commands_, *core_, shell_state_);
  commands_.add(
      "open_dialog",
      [this](const shell::Json& args) {
        return run_open_dialog(GTK_WINDOW(window_), args, shell_state_.granted_paths);
      },
      shell::CommandThread::Main);
  commands_.add(
      "open_url",
      [this](const shell::Json& args) -> shell::Json {
        const std::string url = shell::require_string(args, "url");
        if (!shell::is_openable_url(url)) throw shell::CommandError("Only http, https and mailto addresses can be opened");
        open_with_desktop(url);
        return nullptr;
      },
      shell::CommandThread::Main);
  commands_.add(
      "clipboard_set_text",
      [](const shell::Json& args) -> shell::Json {
        const std::string text = shell::require_string(args, "text");
        GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        gtk_clipboard_set_text(clipboard, text.c_str(), static_cast<gint>(text.size()));
        gtk_clipboard_store(clipboard);  // the text stays on the clipboard after the window closes
        return nullptr;
      },
      shell::CommandThread::Main);
  register_core_modules(commands_, *core_, shell_state_.granted_paths);
}

void Application::open_with_desktop(const std::string& path_or_url) {
  std::string uri = path_or_url;
  if (g_path_is_absolute(path_or_url.c_str())) uri = take_string(g_filename_to_uri(path_or_url.c_str(), nullptr, nullptr));
  GError* raw_error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw_error)) {
    GErrorPtr error(raw_error);
    throw shell::CommandError(error ? error->message : "Could not open " + path_or_url);
  }
}

void Application::on_activate(GApplication*, gpointer self) {
  auto* app = static_cast<Application*>(self);
  if (!app->window_) app->create_window();
  app->present_window();
}

namespace {

// F11 toggles full screen before the page sees the key.
gboolean toggle_full_screen_on_f11(GtkWidget* window, GdkEventKey* event, gpointer) {
  if (event->keyval != GDK_KEY_F11) return FALSE;
  GdkWindow* surface = gtk_widget_get_window(window);
  const bool full = surface != nullptr && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  if (full)
    gtk_window_unfullscreen(GTK_WINDOW(window));
  else
    gtk_window_fullscreen(GTK_WINDOW(window));
  return TRUE;
}

}  // namespace

void Application::create_window() {
  WebViewOptions options;
  options.automation = automation_;
  options.open_external = [this](const std::string& url) {
    try {
      open_with_desktop(url);
    } catch (const std::exception&) {
      // The page gets no word of a link the desktop could not open.
    }
  };
  options.document_start_script = [this] { return document_start_script(); };
  options.book_link = [this](const std::string& uri) { bridge_->emit(kBookLinkEvent, shell::Json{{"href", uri}}); };
  view_ = create_web_view(web_context_.get(), content_manager_.get(), options);
  bridge_->attach(view_);
  relay_book_input(view_, [this](const std::string& event, const shell::Json& payload) { bridge_->emit(event, payload); });
  watch_file_drops(GTK_WIDGET(view_), [this](const std::string& type, const std::vector<std::string>& paths) {
    for (const auto& path : paths) shell_state_.granted_paths.grant(path);
    bridge_->emit("drag-drop", shell::Json{{"type", type}, {"paths", paths}});
  });

  window_ = gtk_application_window_new(app_.get());
  gtk_widget_set_name(window_, "main");
  gtk_window_set_title(GTK_WINDOW(window_), "Pelio");
  gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "key-press-event", G_CALLBACK(toggle_full_screen_on_f11), nullptr);
  g_signal_connect_swapped(view_, "close", G_CALLBACK(+[](Application* app) { app->close_after_page(); }), this);
  g_signal_connect_swapped(window_, "delete-event", G_CALLBACK(+[](Application* app) -> gboolean {
                             app->close_after_page();
                             return TRUE;
                           }),
                           this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* app = static_cast<Application*>(self);
                     app->window_ = nullptr;
                     app->view_ = nullptr;
                     app->closing_ = false;
                     app->bridge_->attach(nullptr);
                   }),
                   this);
  // The page loads once remote loads are refused, so no frame it shows ever fetches before the rule is in force.
  remote_loads_->when_ready([this] {
    if (view_) webkit_web_view_load_uri(view_, "pelio://app/index.html");
  });
  gtk_widget_show_all(window_);
}

// The page is told before the window goes, so that a running reading
// session is stored and its settings reach the host. The window closes once
// the page answers, or after kCloseWaitMs when it does not. The wait runs the
// main loop in place, so whoever asked for the close (the window manager,
// WebDriver) finds the window gone when the request returns.
void Application::close_after_page() {
  if (!window_ || closing_) return;
  closing_ = true;
  struct Wait {
    bool answered = false;
    bool timed_out = false;
  };
  auto wait = std::make_shared<Wait>();
  const guint limit = g_timeout_add(kCloseWaitMs, +[](gpointer data) -> gboolean {
    static_cast<Wait*>(data)->timed_out = true;
    return G_SOURCE_REMOVE;
  }, wait.get());
  webkit_web_view_call_async_javascript_function(
      view_, "return window.__pelioBeforeClose ? await window.__pelioBeforeClose() : true;", -1, nullptr, nullptr,
      nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<Wait>> owner(static_cast<std::shared_ptr<Wait>*>(data));
        GError* raw_error = nullptr;
        GObjectPtr<JSCValue> answer(
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw_error));
        GErrorPtr error(raw_error);
        if (error) std::cerr << "pelio: the page did not finish before closing: " << error->message << '\n';
        (*owner)->answered = true;
      },
      std::make_unique<std::shared_ptr<Wait>>(wait).release());  // taken back by the callback
  while (!wait->answered && !wait->timed_out) g_main_context_iteration(nullptr, TRUE);
  if (!wait->timed_out) g_source_remove(limit);
  if (window_) gtk_widget_destroy(window_);
}

void Application::present_window() {
  if (window_) gtk_window_present(GTK_WINDOW(window_));
}

int Application::on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer self) {
  auto* app = static_cast<Application*>(self);
  if (g_application_command_line_get_is_remote(command_line)) {
    // A second launch: its files are handled as if the desktop asked us to open them.
    gint argc = 0;
    gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
    for (gint i = 1; i < argc; ++i) {
      if (!g_utf8_validate(argv[i], -1, nullptr)) continue;
      GObjectPtr<GFile> file(g_application_command_line_create_file_for_arg(command_line, argv[i]));
      app->receive_open_url(uri_of_file(file.get()));
    }
    g_strfreev(argv);
    app->present_window();
    return 0;
  }
  g_application_activate(G_APPLICATION(app->app_.get()));
  app->read_start_up_arguments(command_line);
  return 0;
}

// The start-up hook: the first openable argument becomes the pending file.
void Application::read_start_up_arguments(GApplicationCommandLine* command_line) {
  gint argc = 0;
  gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
  for (gint i = 1; i < argc; ++i) {
    if (!g_utf8_validate(argv[i], -1, nullptr) || !shell::looks_openable(argv[i])) continue;
    GObjectPtr<GFile> file(g_application_command_line_create_file_for_arg(command_line, argv[i]));
    const std::string path = shell::url_to_path(uri_of_file(file.get()));
    shell_state_.granted_paths.grant(path);
    shell_state_.pending_open.store(path);
    break;
  }
  g_strfreev(argv);
}

void Application::on_open(GApplication*, GFile** files, gint count, const gchar*, gpointer self) {
  auto* app = static_cast<Application*>(self);
  if (!app->window_) app->create_window();
  for (gint i = 0; i < count; ++i) app->receive_open_url(uri_of_file(files[i]));
  app->present_window();
}

void Application::receive_open_url(const std::string& url) {
  const std::string path = shell::url_to_path(url);
  if (!shell::looks_openable(path)) return;
  shell_state_.granted_paths.grant(path);
  if (shell_state_.pending_open.receive(path) == shell::PendingOpen::Outcome::Deliver) {
    bridge_->emit("open-file", path);
  }
  present_window();
}

void Application::schedule_settings_save(std::shared_ptr<shell::SettingsFile> file) {
  unsaved_.insert(std::move(file));
  if (save_timer_) return;
  save_timer_ = true;
  g_timeout_add(kSettingsSaveDelayMs, +[](gpointer self) -> gboolean {
    auto* app = static_cast<Application*>(self);
    app->save_timer_ = false;
    auto files = std::move(app->unsaved_);
    app->unsaved_.clear();
    // A failed save keeps its changes in memory; the next change, or the exit, tries again.
    app->workers_->post([saver = app->settings_saver_.get(), files = std::move(files)] {
      for (const auto& file : files) saver->save(*file);
    });
    return G_SOURCE_REMOVE;
  }, this);
}

void Application::on_shutdown(GApplication*, gpointer self) {
  auto* app = static_cast<Application*>(self);
  if (!app->core_) return;
  app->core_->closing.close();  // no worker is left waiting on the browser or the keyring
  app->workers_.reset();        // finishes queued commands and saves
  app->settings_saver_->save_all(app->core_->stores);
}

std::string Application::document_start_script() {
  shell::Json settings = shell::Json::object();
  shell::Json set_aside = nullptr;
  try {
    auto file = core_->stores.open("pelio-settings.json");
    settings = file->entries();
    if (auto aside = file->set_aside()) set_aside = aside->filename().string();
  } catch (const std::exception& error) {
    std::cerr << "pelio: settings not loaded: " << error.what() << '\n';
  }
  const auto& paths = core_->paths;
  const shell::Json folders = {{"data", paths.data_dir.string()},
                               {"config", paths.config_dir.string()},
                               {"books", paths.books_dir.string()},
                               {"print", paths.print_dir.string()},
                               {"downloads", paths.downloads_dir.string()}};
  const shell::Json host = {
      {"version", PELIO_VERSION}, {"automation", automation_}, {"settingsSetAside", set_aside}, {"paths", folders}};
  return "window.__PELIO_HOST__ = Object.freeze(" + host.dump() + ");\nwindow.__PELIO_SETTINGS__ = " +
         settings.dump(-1, ' ', false, shell::Json::error_handler_t::replace) + ";\n";
}

}  // namespace pelio::host
