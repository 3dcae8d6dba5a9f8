#pragma once
#include <filesystem>
#include <string>

namespace pelio::util {

// Reads a whole file. Throws std::system_error (a std::runtime_error) whose
// code is the operating system's error on failure.
std::string read_file(const std::filesystem::path& path);

}  // namespace pelio::util
