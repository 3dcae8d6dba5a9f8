/*
 * Compiles a fixed set of blocking rules and adds the result to the content manager, holding back
 * callers' actions until that has ended. The constructor makes a folder and starts the save,
 * on_saved receives the outcome and finish installs the filter and releases the waiting actions.
 * If the folder or the compilation fails, the actions run all the same, without this filter.
 */
#include "remote_load_blocker.hpp"

#include <iostream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

namespace pelio::host {
namespace {

constexpr const char* kFilterId = "pelio-no-remote-loads";

// Content rule lists take no alternation, so one trigger per scheme.
constexpr std::string_view kRules = R"([
  {"trigger": {"url-filter": "^https?:"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^wss?:"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^ftp:"}, "action": {"type": "block"}}
])";

std::filesystem::path make_private_folder() {
  GError* raw_error = nullptr;
  // g_dir_make_tmp replaces the XXXXXX and creates the folder with access for the current user
  // alone.
  GCharPtr folder(g_dir_make_tmp("pelio-rules-XXXXXX", &raw_error));
  GErrorPtr error(raw_error);
  if (!folder) throw std::runtime_error(error ? error->message : "could not make a temporary folder");
  return folder.get();
}

}  // namespace

RemoteLoadBlocker::RemoteLoadBlocker(WebKitUserContentManager* manager)
    : manager_(manager), cancellable_(g_cancellable_new()) {
  try {
    folder_ = make_private_folder();
  } catch (const std::exception& error) {
    std::cerr << "pelio: remote loads are refused by the page policies only: " << error.what() << '\n';
    // No save is started on this path, so on_saved will never come to set this; without it,
    // actions would wait forever.
    ready_ = true;
    return;
  }
  store_.reset(webkit_user_content_filter_store_new(folder_.c_str()));
  // The bytes are not copied, which works because kRules has static storage.
  GBytesPtr rules(g_bytes_new_static(kRules.data(), kRules.size()));
  webkit_user_content_filter_store_save(store_.get(), kFilterId, rules.get(), cancellable_.get(), on_saved, this);
}

RemoteLoadBlocker::~RemoteLoadBlocker() {
  // The pending save holds a raw `this`. Cancelling makes its callback report G_IO_ERROR_CANCELLED
  // and return before it touches the object.
  g_cancellable_cancel(cancellable_.get());
  if (folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void RemoteLoadBlocker::on_saved(GObject* store, GAsyncResult* result, gpointer self) {
  GError* raw_error = nullptr;
  WebKitUserContentFilter* filter =
      webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &raw_error);
  GErrorPtr error(raw_error);
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // `self` is gone
  if (!filter)
    std::cerr << "pelio: remote loads are refused by the page policies only: "
              << (error ? error->message : "the rule did not compile") << '\n';
  static_cast<RemoteLoadBlocker*>(self)->finish(filter);
}

void RemoteLoadBlocker::finish(WebKitUserContentFilter* filter) {
  if (filter) {
    webkit_user_content_manager_add_filter(manager_, filter);
    // The manager keeps its own reference, so the one received from the save is dropped here.
    webkit_user_content_filter_unref(filter);
  }
  ready_ = true;
  // ready_ is set and the list emptied before the actions run, so an action that calls when_ready
  // again runs its new action at once and does not alter the list being walked.
  for (auto& action : std::exchange(waiting_, {})) action();
}

void RemoteLoadBlocker::when_ready(std::function<void()> action) {
  if (ready_)
    action();
  else
    waiting_.push_back(std::move(action));
}

}  // namespace pelio::host
