/*
 * Builds the web context and the view, then decides where each navigation may go.
 * create_web_context makes the context that create_web_view takes, and the view in turn carries a
 * ViewState which both signal handlers read. Navigation decisions pass through on_decide_policy,
 * which loads an address, hands it to a callback or drops it. Each started load also rebuilds the
 * script injected at document start.
 */
#include "web_view.hpp"

#include <memory>

#include "epub_input_relay.hpp"
#include "gobject_ptr.hpp"
#include "shell/shell_commands.hpp"

namespace pelio::host {
namespace {

// Holds its own copy of the options, so the caller's WebViewOptions may go away after
// create_web_view. The content manager is a plain pointer without a reference of its own; the
// view, which owns this state, keeps the manager alive.
struct ViewState {
  WebViewOptions options;
  WebKitUserContentManager* content_manager;
};

bool is_app_uri(const char* uri) { return uri && g_str_has_prefix(uri, "pelio://app/"); }

bool is_inert_frame_uri(const char* uri) {
  return uri && (g_str_has_prefix(uri, "about:") || g_str_has_prefix(uri, "blob:pelio://app/"));
}

// Links the user activated toward the outside go to the desktop; the view
// itself only ever shows our own pages.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  const auto* state = static_cast<ViewState*>(data);
  // This test must stay ahead of the cast below, because a response decision is not a navigation
  // decision. FALSE leaves it to WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation_decision = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation_decision);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);

  const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  const char* frame = webkit_navigation_policy_decision_get_frame_name(navigation_decision);
  const bool main_frame = !new_window && frame == nullptr;
  // Tested before the app address check, so a click recognised as a book link reaches the callback
  // even when its address would be allowed to load.
  if (state->options.book_link && is_book_link_click(action, uri)) {
    webkit_policy_decision_ignore(decision);
    state->options.book_link(uri);
    return TRUE;
  }
  if (!new_window && is_app_uri(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  if (!new_window && !main_frame && is_inert_frame_uri(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // The user gesture is required so that a script cannot open desktop programs by itself. Whether
  // or not the callback runs, the view ignores the navigation, and TRUE stops WebKit from applying
  // its default.
  if (uri && shell::is_openable_url(uri) && webkit_navigation_action_is_user_gesture(action) &&
      state->options.open_external) {
    state->options.open_external(uri);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void refresh_document_start_script(ViewState* state) {
  if (!state->options.document_start_script) return;
  // Scripts add up in the manager, so without this each load would inject all earlier snapshots
  // too. It removes every user script, including one added to the same manager elsewhere.
  webkit_user_content_manager_remove_all_scripts(state->content_manager);
  const std::string source = state->options.document_start_script();
  const char* allow[] = {"pelio://app/*", nullptr};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(state->content_manager, script);
  webkit_user_script_unref(script);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // The snapshot injected at document start must be the one current when
  // the page (re)loads, so it is rebuilt for every load.
  if (event == WEBKIT_LOAD_STARTED) refresh_document_start_script(static_cast<ViewState*>(data));
}

}  // namespace

WebKitWebContext* create_web_context(bool automation) {
  // Nothing of the page is kept by the web engine: settings live in our own
  // store files, which the page receives at start.
  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new_ephemeral();
  auto* context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager, nullptr));
  // The context took its own reference when the property was set, so the local one is given back.
  g_object_unref(data_manager);
  // WebKit needs this set before the context starts its first web process.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_set_automation_allowed(context, automation ? TRUE : FALSE);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content_manager,
                               const WebViewOptions& options) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_default_charset(settings, "utf-8");

  // The context, content manager and automation flag can only be given at construction, hence
  // g_object_new with properties instead of setters afterwards.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content_manager, "settings", settings, "is-controlled-by-automation",
                                            options.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);

  auto state = std::make_unique<ViewState>(ViewState{options, content_manager});
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), state.get());
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), state.get());
  refresh_document_start_script(state.get());
  // Ownership passes to the view, which runs the deleter when it is finalized. The raw pointer
  // given to both signal handlers therefore stays valid as long as the view exists.
  g_object_set_data_full(G_OBJECT(view), "pelio-view-state", state.release(),
                         [](gpointer data) { std::unique_ptr<ViewState>(static_cast<ViewState*>(data)); });
  return view;
}

}  // namespace pelio::host
