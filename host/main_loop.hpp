#pragma once
#include <functional>

namespace pelio::host {

// Runs `task` on the GTK main loop (from any thread), once.
void run_on_main(std::function<void()> task);

}  // namespace pelio::host
