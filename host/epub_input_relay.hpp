#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/command_registry.hpp"

namespace pelio::host {

// A book's content documents show in frames that may run no script (the
// host's message handler is reachable from any frame that can), and such a
// frame delivers no DOM events to anyone. The page learns of input inside a
// book from the host instead: pointer-button and key releases over the web
// view, and link clicks inside a book, which the navigation policy cancels.
using BookEventSink = std::function<void(const std::string& event, const shell::Json& payload)>;

inline constexpr const char* kBookInputEvent = "epub-input";
inline constexpr const char* kBookLinkEvent = "epub-link";

// Sends "epub-input" {type: "button", button, x, y} or {type: "key", key}
// (the key's name, e.g. "Escape") after every release over the view,
// {type: "double", button, x, y} on the second press of a double-click, and
// {type: "press", key, ctrl, shift, alt, meta} for every key press. A book
// frame has no script to handle a press, and the page's own handlers never
// see one made there: the page runs its key bindings for the relayed presses
// while the focus is in a book. The view still handles each event itself.
void relay_book_input(WebKitWebView* view, BookEventSink emit);

// True for a link the user clicked that leads to a book entry
// (pelio://app/book/…): such a click moves within the book, which is the
// page's business, never a navigation of any frame.
bool is_book_link_click(WebKitNavigationAction* action, const char* uri);

}  // namespace pelio::host
