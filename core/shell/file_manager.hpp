#pragma once
#include <filesystem>

namespace pelio::shell {

// Asks the desktop's file manager to show `file` selected in its folder
// (org.freedesktop.FileManager1.ShowItems on the session bus, which starts
// the file manager when it is not running). False when there is no session
// bus, no file manager answers under that name, or it refuses the call; the
// caller then falls back to opening the folder.
bool show_in_file_manager(const std::filesystem::path& file);

}  // namespace pelio::shell
