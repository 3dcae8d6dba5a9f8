// Library database benchmark driver for bench/storage.sh.
//   storage_bench run <folder> <count> <repeats> <get_alls>   in one process,
//       <repeats> times over a fresh database: lib_put <count> records
//       through the bridge commands, then lib_get_all <get_alls> times;
//       prints the medians and the very first lib_get_all,
//       "<put s> <get_all s> <first get_all s>"; the last
//       database stays in <folder>/config/pelio.db. The put time
//       ends when the log has been copied into the database file, so every
//       size pays for that copy, as the peer does when its shell exits.
//   storage_bench peer-sql <count>        the same rows as SQL statements for
//       the sqlite3 shell, one autocommit INSERT each
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "storage/sqlite_connection.hpp"
#include "storage/storage_commands.hpp"

namespace {

using pelio::shell::Json;
constexpr size_t kCoverBytes = 20 * 1024;

std::string cover_for(int i) {
  std::string cover = "data:image/jpeg;base64,";
  cover.append(kCoverBytes, 'A');
  cover += std::to_string(i);
  return cover;
}

Json record_for(int i) {
  const std::string id = "book_" + std::to_string(i) + "_pdf_" + std::to_string(1000 + i);
  return {{"id", id},          {"name", id + ".pdf"},        {"title", "Title " + std::to_string(i)},
          {"fileType", "pdf"}, {"size", 100000 + i},         {"addedAt", 1700000000000 + i},
          {"lastOpened", 1700000000000 + (i * 7919) % 100000}, {"lastPage", i % 300 + 1},
          {"totalPages", 300}, {"subjects", {"fiction", "sea"}}, {"cover", cover_for(i)},
          {"_shellFs", true}};
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Timing {
  double put = 0;
  std::vector<double> get_alls;
};

Timing run_once(const std::filesystem::path& folder, const std::vector<Json>& requests, int get_alls) {
  pelio::shell::AppPaths paths{folder / "data", folder / "config", folder / "data" / "books", folder / "tmp"};
  pelio::shell::CoreContext context(paths);
  pelio::shell::CommandRegistry registry;
  pelio::storage::register_storage_commands(registry, context);
  registry.invoke("lib_get_all", Json::object());  // open and migrate outside the timing

  const auto put_start = std::chrono::steady_clock::now();
  for (const auto& request : requests) registry.invoke("lib_put", request);
  pelio::storage::Connection::open(paths.config_dir / "pelio.db").execute("PRAGMA wal_checkpoint(PASSIVE)");
  const double put = seconds_since(put_start);

  Timing timing{put, {}};
  for (int i = 0; i < get_alls; ++i) {
    const auto get_start = std::chrono::steady_clock::now();
    const Json all = registry.invoke("lib_get_all", Json::object());
    timing.get_alls.push_back(seconds_since(get_start));
    if (all.size() != requests.size()) {
      std::cerr << "lib_get_all returned " << all.size() << " records, expected " << requests.size() << '\n';
      std::exit(1);
    }
  }
  return timing;
}

int run(const std::filesystem::path& folder, int count, int repeats, int get_alls) {
  std::vector<Json> requests;
  for (int i = 0; i < count; ++i) requests.push_back({{"record", record_for(i)}});
  std::vector<double> puts, gets;
  for (int r = 0; r < repeats; ++r) {
    const auto timing = run_once(folder, requests, get_alls);
    if (r + 1 < repeats) std::filesystem::remove_all(folder);  // the last one stays for the peer's schema
    puts.push_back(timing.put);
    gets.insert(gets.end(), timing.get_alls.begin(), timing.get_alls.end());
  }
  std::cout << median(puts) << ' ' << median(gets) << ' ' << gets.front() << '\n';
  return 0;
}

void peer_sql(int count) {
  std::cout << "PRAGMA journal_mode=WAL;\nPRAGMA synchronous=NORMAL;\n";
  for (int i = 0; i < count; ++i) {
    const Json r = record_for(i);
    // The cover is built by SQLite from the same 20 KB text, so the file stays small.
    std::cout << "INSERT OR REPLACE INTO library (id, name, title, file_type, size, added_at, last_opened, last_page, "
                 "total_pages, subjects, cover, shell_fs) VALUES ('"
              << r["id"].get<std::string>() << "', '" << r["name"].get<std::string>() << "', '"
              << r["title"].get<std::string>() << "', 'pdf', " << r["size"] << ", " << r["addedAt"] << ", "
              << r["lastOpened"] << ", " << r["lastPage"] << ", 300, '[\"fiction\",\"sea\"]', "
              << "'data:image/jpeg;base64,' || printf('%.*c', " << kCoverBytes << ", 'A') || '" << i << "', 1);\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "run" && argc == 6) return run(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  if (mode == "peer-sql" && argc == 3) {
    peer_sql(std::atoi(argv[2]));
    return 0;
  }
  std::cerr << "usage: storage_bench run <folder> <count> <repeats> <get_alls> | peer-sql <count>\n";
  return 2;
}
