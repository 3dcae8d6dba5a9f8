// Folder rename benchmark driver for bench/folders.sh.
//   folders_bench <folder> <books> <big> <small> <repeats>
//       fills a library of <books> records (20 KB covers), <big> of them in
//       one folder and <small> in another, then renames each folder through
//       the bridge command, back and forth <repeats> times, and prints the
//       median seconds of one rename, by the wall clock and in processor
//       time: "<big s> <small s> <big processor s> <small processor s>".
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "storage/storage_commands.hpp"

namespace {

using pelio::shell::Json;

Json record_for(int i, const char* folder) {
  const std::string id = "book_" + std::to_string(i);
  Json record = {{"id", id},
                 {"name", id + ".pdf"},
                 {"title", "Title " + std::to_string(i)},
                 {"lastOpened", 1700000000000 + (i * 7919) % 100000},
                 {"cover", "data:image/jpeg;base64," + std::string(20 * 1024, 'A') + std::to_string(i)}};
  if (folder) record["folder"] = folder;
  return record;
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Seconds of processor time this thread has used: on a machine shared with
// other work it is the rename's own cost, where the wall clock also counts
// the time spent waiting for a processor.
double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Timing {
  double wall;
  double processor;
};

Timing time_renames(pelio::shell::CommandRegistry& registry, const std::string& name, int expected, int repeats) {
  std::vector<double> times, processor_times;
  std::string from = name;
  for (int r = 0; r < repeats; ++r) {
    const std::string to = r % 2 ? name : name + " renamed";
    const auto start = std::chrono::steady_clock::now();
    const double processor_start = thread_seconds();
    const Json moved = registry.invoke("lib_rename_folder", {{"from", from}, {"to", to}});
    processor_times.push_back(thread_seconds() - processor_start);
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (moved != expected) {
      std::cerr << "renaming " << from << " moved " << moved << " records, expected " << expected << '\n';
      std::exit(1);
    }
    from = to;
  }
  return {median(times), median(processor_times)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: folders_bench <folder> <books> <big> <small> <repeats>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const int books = std::atoi(argv[2]), big = std::atoi(argv[3]), small = std::atoi(argv[4]), repeats = std::atoi(argv[5]);
  pelio::shell::AppPaths paths{folder / "data", folder / "config", folder / "data" / "books", folder / "tmp"};
  pelio::shell::CoreContext context(paths);
  pelio::shell::CommandRegistry registry;
  pelio::storage::register_storage_commands(registry, context);
  for (int i = 0; i < books; ++i) {
    const char* in = i < big ? "Big" : i < big + small ? "Small" : nullptr;
    registry.invoke("lib_put", {{"record", record_for(i, in)}});
  }
  const Timing big_time = time_renames(registry, "Big", big, repeats);
  const Timing small_time = time_renames(registry, "Small", small, repeats);
  std::cout << big_time.wall << ' ' << small_time.wall << ' ' << big_time.processor << ' ' << small_time.processor << '\n';
  return 0;
}
