/*
 * Turns GTK's drag signals on the web view into calls of one listener. Motion gives "enter" and
 * then "over", leaving gives "leave", and a drop first requests the URI list, whose arrival gives
 * "drop" with the paths. The four handlers share one DragState, owned by the widget, and let a
 * drag that fails is_file_drag go on to the view's own handling.
 */
#include "drag_drop.hpp"

#include <memory>

#include "gobject_ptr.hpp"
#include "shell/openable.hpp"

namespace pelio::host {
namespace {

struct DragState {
  DragListener listener;
  // Set by the first accepted motion and cleared by leave or drop, so three motions in a row
  // report "enter", "over", "over".
  bool inside = false;
  GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
};

bool is_file_drag(GtkWidget* widget, GdkDragContext* context, const DragState& state) {
  // GTK gives a null source widget for a drag from another application, so such a drag goes on to
  // the target test.
  if (gtk_drag_get_source_widget(context) == widget) return false;
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == state.uri_list) return true;
  }
  return false;
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  if (!is_file_drag(widget, context, *state)) return FALSE;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  state->listener(state->inside ? "over" : "enter", {});
  state->inside = true;
  return TRUE;
}

void on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  if (!state->inside || !is_file_drag(widget, context, *state)) return;
  state->inside = false;
  state->listener("leave", {});
  // This signal has no return value to stop it with, so the emission is stopped by name; otherwise
  // the view's own handler would run too.
  g_signal_stop_emission_by_name(widget, "drag-leave");
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  if (!is_file_drag(widget, context, *state)) return FALSE;
  // The paths are not known yet: GTK delivers them later through "drag-data-received".
  gtk_drag_get_data(widget, context, state->uri_list, time);
  return TRUE;
}

void on_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
                      guint time, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  if (!is_file_drag(widget, context, *state)) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::vector<std::string> paths;
  gchar** uris = gtk_selection_data_get_uris(selection);
  // A selection without URIs yields null; the loop is then skipped and "drop" is reported with an
  // empty list.
  for (gchar** uri = uris; uri && *uri; ++uri) paths.push_back(shell::url_to_path(*uri));
  g_strfreev(uris);
  state->inside = false;
  state->listener("drop", paths);
  // Success is TRUE and delete is FALSE, so the source is not asked to remove the files.
  gtk_drag_finish(context, TRUE, FALSE, time);
}

}  // namespace

void watch_file_drops(GtkWidget* web_view, DragListener listener) {
  auto state = std::make_unique<DragState>();
  state->listener = std::move(listener);
  g_signal_connect(web_view, "drag-motion", G_CALLBACK(on_motion), state.get());
  g_signal_connect(web_view, "drag-leave", G_CALLBACK(on_leave), state.get());
  g_signal_connect(web_view, "drag-drop", G_CALLBACK(on_drop), state.get());
  g_signal_connect(web_view, "drag-data-received", G_CALLBACK(on_data_received), state.get());
  // The widget now owns the state and frees it with itself. Call this once per widget: a second
  // call would free the state that the first handlers still use.
  g_object_set_data_full(G_OBJECT(web_view), "pelio-drag-state", state.release(),
                         [](gpointer data) { std::unique_ptr<DragState>(static_cast<DragState*>(data)); });
}

}  // namespace pelio::host
