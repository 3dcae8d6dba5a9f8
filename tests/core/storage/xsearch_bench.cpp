// Library search benchmark driver for bench/xsearch.sh.
//   xsearch_bench fill <folder> <count> <bytes>   stores <count> book texts of
//       about <bytes> bytes each in <folder>/pelio.db and writes the same
//       texts as <folder>/texts/<n>.txt for the peer; the word "albatross"
//       is in one book of every hundred, nowhere else.
//   xsearch_bench search <folder> <count> <word>   runs the sentence search
//       for <word> over the <count> books and prints
//       "<seconds> <books with hits> <hits>".
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "storage/full_text_store.hpp"

namespace {

namespace fs = std::filesystem;
using pelio::storage::FullTextStore;
using pelio::storage::LibraryDatabase;

const char* const kWords[] = {"the",   "sea",    "ship",  "captain", "wind",  "harbour", "light",  "morning",
                              "storm", "rope",   "deck",  "sailor",  "coast", "island",  "anchor", "evening",
                              "wave",  "silver", "cloud", "gull",    "mast",  "voyage",  "quiet",  "distant"};

std::string book_text(int book, size_t bytes) {
  std::string text;
  text.reserve(bytes + 200);
  unsigned state = 2166136261u ^ static_cast<unsigned>(book);
  int sentence_words = 0;
  while (text.size() < bytes) {
    state = state * 1664525u + 1013904223u;
    text += kWords[(state >> 16) % std::size(kWords)];
    if (++sentence_words == 14) {
      text += ". ";
      sentence_words = 0;
    } else {
      text += ' ';
    }
  }
  if (book % 100 == 7) text.insert(bytes / 2, " An albatross followed the ship for days. ");
  return text;
}

std::string id_of(int book) { return "book_" + std::to_string(book); }

int fill(const fs::path& folder, int count, size_t bytes) {
  fs::create_directories(folder / "texts");
  LibraryDatabase database(folder / "pelio.db");
  FullTextStore texts(database);
  for (int i = 0; i < count; ++i) {
    const std::string text = book_text(i, bytes);
    texts.put(id_of(i), text);
    std::ofstream(folder / "texts" / (std::to_string(i) + ".txt"), std::ios::binary) << text;
  }
  return 0;
}

int search(const fs::path& folder, int count, const std::string& word) {
  LibraryDatabase database(folder / "pelio.db");
  FullTextStore texts(database);
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) ids.push_back(id_of(i));
  texts.get(id_of(0));  // the reader's database is open long before a search
  const auto start = std::chrono::steady_clock::now();
  const auto books = texts.sentence_search(word, ids, 15);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  size_t hits = 0;
  for (const auto& book : books) hits += book.hits.size();
  std::cout << seconds << ' ' << books.size() << ' ' << hits << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "fill" && argc == 5) return fill(argv[2], std::atoi(argv[3]), std::strtoul(argv[4], nullptr, 10));
  if (mode == "search" && argc == 5) return search(argv[2], std::atoi(argv[3]), argv[4]);
  std::cerr << "usage: xsearch_bench fill <folder> <count> <bytes> | search <folder> <count> <word>\n";
  return 2;
}
