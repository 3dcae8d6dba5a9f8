// A Secret Service that never answers: owns org.freedesktop.secrets on the
// session bus and swallows every method call sent to it, as a hung keyring
// daemon does. When PELIO_SILENT_KEYRING_LOG names a file, the member of
// each swallowed call is appended to it as a line.
#include <fcntl.h>
#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int log_fd = -1;

GDBusMessage* swallow_calls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
  if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return message;
  if (log_fd >= 0) {
    const char* member = g_dbus_message_get_member(message);
    const std::string line = std::string(member ? member : "?") + "\n";
    [[maybe_unused]] const ssize_t n = ::write(log_fd, line.data(), line.size());
  }
  g_object_unref(message);
  return nullptr;
}

}  // namespace

int main() {
  if (const char* log = std::getenv("PELIO_SILENT_KEYRING_LOG"); log && *log)
    log_fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_printerr("silent_secret_service: %s\n", error->message);
    return 1;
  }
  g_dbus_connection_add_filter(bus, swallow_calls, nullptr, nullptr);
  g_bus_own_name_on_connection(bus, "org.freedesktop.secrets", G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr,
                               nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}
