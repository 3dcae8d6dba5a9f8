/*
 * Sorts the command line into the automation flag and the remaining arguments, starts GTK and runs
 * the application, returning 1 when either start-up or the run throws.
 */
#include <gtk/gtk.h>

#include <iostream>
#include <string>
#include <vector>

#include "application.hpp"
#include "util/heap_policy.hpp"

// pelio [--automation] [FILE…]
int main(int argc, char** argv) {
  pelio::util::keep_freed_heap_memory();
  bool automation = false;
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    // The program name stays first in args: "pelio --automation a.epub" passes on {"pelio",
    // "a.epub"}.
    if (i > 0 && arg == "--automation") {
      automation = true;
    } else {
      args.push_back(arg);
    }
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << "error while building shell application\n";
    return 1;
  }
  try {
    pelio::host::Application app(automation);
    return app.run(std::move(args));
  } catch (const std::exception& error) {
    std::cerr << "error while building shell application: " << error.what() << '\n';
    return 1;
  }
}
