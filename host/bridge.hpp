#pragma once
#include <webkit2/webkit2.h>

#include <string>

#include "shell/blob_store.hpp"
#include "shell/command_registry.hpp"
#include "shell/worker_pool.hpp"

namespace pelio::host {

// The page <-> host channel. Commands arrive as one JSON string
// {"cmd": name, "args": {...}} on the "pelio" script message handler and are
// answered with a JSON string (or an error text). Events go to the page's
// dispatcher with the name and the JSON payload as call arguments, never
// spliced into code.
class Bridge {
 public:
  static constexpr const char* kHandlerName = "pelio";

  Bridge(WebKitUserContentManager* content_manager, const shell::CommandRegistry& commands,
         shell::WorkerPool& workers, shell::BlobStore& blobs);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  void attach(WebKitWebView* view) { view_ = view; }
  // Sends an event to the page; callable from any thread.
  void emit(const std::string& event, const shell::Json& payload);

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self);
  void handle(JSCValue* message, WebKitScriptMessageReply* reply);

  const shell::CommandRegistry& commands_;
  shell::WorkerPool& workers_;
  shell::BlobStore& blobs_;
  WebKitWebView* view_ = nullptr;
};

}  // namespace pelio::host
