#include "shell/file_manager.hpp"

#include <gio/gio.h>

#include <memory>

namespace pelio::shell {
namespace {

constexpr const char* kBusName = "org.freedesktop.FileManager1";
constexpr const char* kObjectPath = "/org/freedesktop/FileManager1";

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using ConnectionPtr = std::unique_ptr<GDBusConnection, ObjectUnref>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

struct CharFree {
  void operator()(gchar* text) const { g_free(text); }
};
using CharPtr = std::unique_ptr<gchar, CharFree>;

// A connection of our own for this one call, not the process's shared one,
// which would end the process if the bus went away.
ConnectionPtr session_bus() {
  GError* raw_error = nullptr;
  const CharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  if (!address) {
    const ErrorPtr error(raw_error);
    return nullptr;
  }
  const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  ConnectionPtr bus(g_dbus_connection_new_for_address_sync(address.get(), flags, nullptr, nullptr, &raw_error));
  const ErrorPtr error(raw_error);
  return bus;
}

}  // namespace

bool show_in_file_manager(const std::filesystem::path& file) {
  const ConnectionPtr bus = session_bus();
  if (!bus) return false;
  const CharPtr uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
  if (!uri) return false;
  const gchar* uris[] = {uri.get(), nullptr};
  GError* raw_error = nullptr;
  // The startup id is empty: a worker thread has no user event to take one from.
  const VariantPtr reply(g_dbus_connection_call_sync(bus.get(), kBusName, kObjectPath, kBusName, "ShowItems",
                                                     g_variant_new("(^ass)", uris, ""), nullptr,
                                                     G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw_error));
  const ErrorPtr error(raw_error);
  return reply != nullptr;
}

}  // namespace pelio::shell
