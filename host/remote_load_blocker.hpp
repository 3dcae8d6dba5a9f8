#pragma once
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "gobject_ptr.hpp"

namespace pelio::host {

// Refuses, in the web engine itself, every load of the view that would leave
// the machine (http, https, ws, wss, ftp): a book's remote picture, style
// sheet, font or media in any frame. It stands beside the content policy
// of each frame, so a policy the engine fails to apply still fetches
// nothing. The rule list is compiled once, asynchronously, into a private
// folder that lives as long as this object.
class RemoteLoadBlocker {
 public:
  explicit RemoteLoadBlocker(WebKitUserContentManager* manager);
  RemoteLoadBlocker(const RemoteLoadBlocker&) = delete;
  RemoteLoadBlocker& operator=(const RemoteLoadBlocker&) = delete;
  ~RemoteLoadBlocker();

  // Runs `action` once the rule is in force (or could not be compiled, which
  // is reported on stderr): at once when that is already so.
  void when_ready(std::function<void()> action);

 private:
  static void on_saved(GObject* store, GAsyncResult* result, gpointer self);
  void finish(WebKitUserContentFilter* filter);

  WebKitUserContentManager* manager_;
  std::filesystem::path folder_;
  GObjectPtr<WebKitUserContentFilterStore> store_;
  GObjectPtr<GCancellable> cancellable_;
  bool ready_ = false;
  std::vector<std::function<void()>> waiting_;
};

}  // namespace pelio::host
