#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace pelio::host {

// Files dragged from the desktop onto the web view. The page's own DOM drop
// carries no paths, so the host takes file drags and reports them as
// "enter", "over", "leave" and "drop" (with the local paths). Drags that
// start inside the page are left to the web view.
using DragListener = std::function<void(const std::string& type, const std::vector<std::string>& paths)>;

void watch_file_drops(GtkWidget* web_view, DragListener listener);

}  // namespace pelio::host
