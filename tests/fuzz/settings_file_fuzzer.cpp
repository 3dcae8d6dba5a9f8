// A settings file as found on disk: loaded, changed, saved and loaded again.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fuzz_input.hpp"
#include "shell/settings_store.hpp"

namespace {

// Chosen once per process and reused for each input; the process id keeps fuzzers running side by
// side out of each other's files.
std::filesystem::path scratch_folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("pelio-settings-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

}  // namespace

// Starts from an emptied folder so nothing saved for an earlier input leaks in, then checks that a
// save and reload give the loaded entries plus the marker.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto folder = scratch_folder();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto path = folder / "pelio-settings.json";
  // The temporary stream closes at the end of this statement, so the bytes are on file before
  // SettingsFile loads them.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  pelio::shell::SettingsFile file(path);
  const auto before = file.entries();
  if (!before.is_object()) pelio::fuzz::fail("loaded settings are not an object");
  file.set("fuzz.marker", 1);
  file.save();
  pelio::shell::SettingsFile again(path);
  auto expected = before;
  expected["fuzz.marker"] = 1;
  if (again.entries() != expected) pelio::fuzz::fail("saved settings did not read back the same");
  return 0;
}
