// Benchmark driver for bench/backup.sh; not a test.
//   backup_bench fill <home> <books>     a library of <books> records with 20 KB covers and 200 KB texts
//   backup_bench export <home>           backup_export; prints seconds and the file written
//   backup_bench import <home> <file>    backup_import of <file> into <home>; prints seconds
//   backup_bench phases <home> <file>    the same in steps: seconds to read, to parse and check, to merge
#include <chrono>
#include <iostream>
#include <string>

#include "backup/backup_commands.hpp"
#include "backup/backup_merge.hpp"
#include "shell/blob_store.hpp"
#include "storage/full_text_store.hpp"
#include "storage/library_store.hpp"
#include "util/read_file.hpp"

namespace {

using pelio::shell::Json;

std::string text_of(size_t bytes, size_t seed) {
  static const std::string words = "the quick brown fox jumps over a lazy dog near the quiet harbour at dawn ";
  std::string text;
  text.reserve(bytes + words.size());
  while (text.size() < bytes) text += words.substr(seed++ % 7);
  text.resize(bytes);
  return text;
}

void fill(const std::filesystem::path& home, size_t count) {
  const auto paths = pelio::shell::AppPaths::under(home);
  paths.create_all();
  pelio::storage::LibraryDatabase database(paths.config_dir / "pelio.db");
  pelio::storage::LibraryStore records(database);
  pelio::storage::FullTextStore texts(database);
  const std::string cover = "data:image/jpeg;base64," + std::string(20 * 1024, 'Q');
  for (size_t i = 0; i < count; ++i) {
    const std::string id = "book_" + std::to_string(i) + "_txt";
    records.put({{"id", id}, {"name", id + ".txt"}, {"title", "Book " + std::to_string(i)}, {"fileType", "txt"},
                 {"size", 200000}, {"lastOpened", i}, {"cover", cover}, {"folder", i % 10 == 0 ? Json("Shelf") : Json(nullptr)},
                 {"subjects", {"Fiction"}}});
    texts.put(id, text_of(200 * 1024, i));
  }
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: backup_bench fill|export|import <home> [books|file]\n";
    return 2;
  }
  const std::string mode = argv[1];
  const std::filesystem::path home = argv[2];
  if (mode == "fill" && argc == 4) {
    fill(home, std::stoul(argv[3]));
    return 0;
  }
  pelio::shell::CoreContext context(pelio::shell::AppPaths::under(home));
  pelio::shell::CommandRegistry registry;
  pelio::backup::register_backup_commands(registry, context);
  if (mode == "export") {
    const auto start = std::chrono::steady_clock::now();
    const Json answer = registry.invoke("backup_export", Json::object());
    std::cout << seconds_since(start) << ' ' << (pelio::shell::AppPaths::under(home).downloads_dir / answer["name"].get<std::string>()).string() << '\n';
    return 0;
  }
  if (mode == "import" && argc == 4) {
    const auto start = std::chrono::steady_clock::now();
    const std::string id = context.blobs.add(pelio::shell::make_memory_blob(pelio::util::read_file(argv[3])));
    const Json answer = registry.invoke("backup_import", {{"blobId", id}});
    std::cout << seconds_since(start) << ' ' << answer["books"] << '\n';
    return 0;
  }
  if (mode == "phases" && argc == 4) {
    // The import's steps apart: reading and checking the file, then the merge.
    auto start = std::chrono::steady_clock::now();
    const std::string text = pelio::util::read_file(argv[3]);
    const double read = seconds_since(start);
    start = std::chrono::steady_clock::now();
    const auto backup = pelio::backup::read_backup(text);
    const double parse = seconds_since(start);
    start = std::chrono::steady_clock::now();
    pelio::storage::LibraryDatabase database(context.paths.config_dir / "pelio.db");
    pelio::backup::merge_backup({database, context.paths.books_dir}, backup);
    std::cout << read << ' ' << parse << ' ' << seconds_since(start) << '\n';
    return 0;
  }
  std::cerr << "unknown mode\n";
  return 2;
}
