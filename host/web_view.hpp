#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/command_registry.hpp"

namespace pelio::host {

// Builds the web context and view the window shows, with our rules: the
// web-process sandbox on, no navigation away from pelio://app, http(s) and
// mailto links handed to the desktop, page settings fixed.
struct WebViewOptions {
  bool automation = false;
  // Called for outside links the user activated (opened by the desktop).
  std::function<void(const std::string& url)> open_external;
  // JavaScript source injected before any page script of each load.
  std::function<std::string()> document_start_script;
  // Called, instead of navigating, for a link clicked inside a book.
  std::function<void(const std::string& uri)> book_link;
};

WebKitWebContext* create_web_context(bool automation);
WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content_manager,
                               const WebViewOptions& options);

}  // namespace pelio::host
