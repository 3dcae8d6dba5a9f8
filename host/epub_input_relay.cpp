#include "epub_input_relay.hpp"

#include <memory>

namespace pelio::host {
namespace {

constexpr const char* kBookUriPrefix = "pelio://app/book/";

struct Relay {
  BookEventSink emit;
};

gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer data) {
  static_cast<Relay*>(data)->emit(kBookInputEvent,
                                  {{"type", "button"}, {"button", event->button}, {"x", event->x}, {"y", event->y}});
  return FALSE;
}

gboolean on_key_release(GtkWidget*, GdkEventKey* event, gpointer data) {
  const char* name = gdk_keyval_name(event->keyval);
  static_cast<Relay*>(data)->emit(kBookInputEvent, {{"type", "key"}, {"key", name ? name : ""}});
  return FALSE;
}

}  // namespace

void relay_book_input(WebKitWebView* view, BookEventSink emit) {
  auto relay = std::make_unique<Relay>(Relay{std::move(emit)});
  g_signal_connect(view, "button-release-event", G_CALLBACK(on_button_release), relay.get());
  g_signal_connect(view, "key-release-event", G_CALLBACK(on_key_release), relay.get());
  g_object_set_data_full(G_OBJECT(view), "pelio-book-input-relay", relay.release(),
                         [](gpointer data) { std::unique_ptr<Relay>(static_cast<Relay*>(data)); });
}

bool is_book_link_click(WebKitNavigationAction* action, const char* uri) {
  return uri && g_str_has_prefix(uri, kBookUriPrefix) &&
         webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
}

}  // namespace pelio::host
