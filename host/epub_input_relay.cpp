/*
 * Copies mouse and keyboard input over the web view to a sink as JSON, while the view goes on
 * handling it. Four signal handlers share one Relay that holds the sink and lives as long as the
 * view. They return FALSE, since TRUE would end the emission before the view's own handler. A
 * separate test lets navigation code recognise clicks on book links.
 */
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

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  // GDK sends a double-click's second press twice, as a plain press and then as GDK_2BUTTON_PRESS;
  // testing for the latter gives one "double" message.
  if (event->type == GDK_2BUTTON_PRESS)
    static_cast<Relay*>(data)->emit(kBookInputEvent,
                                    {{"type", "double"}, {"button", event->button}, {"x", event->x}, {"y", event->y}});
  return FALSE;
}

const char* key_name(const GdkEventKey* event) {
  // The name belongs to GDK and must not be freed. It is null for an unknown key value, which
  // becomes "" because JSON text cannot be built from a null pointer.
  const char* name = gdk_keyval_name(event->keyval);
  return name ? name : "";
}

gboolean on_key_release(GtkWidget*, GdkEventKey* event, gpointer data) {
  static_cast<Relay*>(data)->emit(kBookInputEvent, {{"type", "key"}, {"key", key_name(event)}});
  return FALSE;
}

// Runs before the view hands the press to the page. WebKit counts an arrow
// press as used whenever it scrolls something, even the reader's own book
// container, so "only unused presses" would never turn a page from a book.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  // A bit mask of the modifiers held before this press: Control and Shift give 4 | 1 = 5, so ctrl
  // and shift are true, alt and meta false. Pressing Control by itself still reports ctrl as
  // false.
  const auto state = event->state;
  static_cast<Relay*>(data)->emit(kBookInputEvent, {{"type", "press"},
                                                    {"key", key_name(event)},
                                                    {"ctrl", (state & GDK_CONTROL_MASK) != 0},
                                                    {"shift", (state & GDK_SHIFT_MASK) != 0},
                                                    {"alt", (state & GDK_MOD1_MASK) != 0},
                                                    {"meta", (state & (GDK_META_MASK | GDK_SUPER_MASK)) != 0}});
  return FALSE;
}

}  // namespace

void relay_book_input(WebKitWebView* view, BookEventSink emit) {
  auto relay = std::make_unique<Relay>(Relay{std::move(emit)});
  g_signal_connect(view, "button-release-event", G_CALLBACK(on_button_release), relay.get());
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), relay.get());
  g_signal_connect(view, "key-release-event", G_CALLBACK(on_key_release), relay.get());
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_key_press), relay.get());
  // Ownership passes to the view after the handlers have been given the raw pointer. A second call
  // on the same view would free the first Relay under its handlers.
  g_object_set_data_full(G_OBJECT(view), "pelio-book-input-relay", relay.release(),
                         [](gpointer data) { std::unique_ptr<Relay>(static_cast<Relay*>(data)); });
}

bool is_book_link_click(WebKitNavigationAction* action, const char* uri) {
  // The null test must come first, as g_str_has_prefix needs a string. The navigation type keeps a
  // frame's ordinary load of a book address from counting as a click.
  return uri && g_str_has_prefix(uri, kBookUriPrefix) &&
         webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
}

}  // namespace pelio::host
