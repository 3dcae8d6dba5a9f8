// Benchmark helper for bench/epub.sh:
//   epub_bench_tool make <out.epub> [sections] [bytes-per-section]
//   epub_bench_tool run <book.epub> [repeats]   -> open + text extraction, best seconds
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

#include "epub/epub_book.hpp"
#include "epub/epub_text.hpp"
#include "epub_fixture.hpp"

namespace {

using namespace pelio;

// The words follow from section, index and position alone, so the same arguments give the same
// text and timings of different runs can be compared.
std::string paragraph(int section, int index) {
  static const char* const kWords[] = {"harbour", "storm",  "lantern", "quiet", "voyage", "salt",
                                       "evening", "rope",   "captain", "gull",  "tide",   "north"};
  std::string text = "<p>";
  for (int w = 0; w < 60; ++w) {
    if (w) text += ' ';
    // For section 1, paragraph 0, the indexes run 7, 0, 5: "rope", "harbour", "salt". Steps of 5
    // through 12 words reach each word before one repeats.
    text += kWords[(section * 7 + index * 3 + w * 5) % 12];
  }
  return text + ".</p>\n";
}

int make(const std::string& out, int sections, size_t bytes_per_section) {
  epub::testing::FixtureBook book;
  book.title = "Benchmark Book";
  for (int s = 1; s <= sections; ++s) {
    std::string body = "<h2>Chapter " + std::to_string(s) + "</h2>\n";
    // The heading counts towards the size, and the last paragraph may carry the body past it, by
    // less than one paragraph.
    for (int p = 0; body.size() < bytes_per_section; ++p) body += paragraph(s, p);
    const std::string file = "text/chapter-" + std::to_string(s) + ".xhtml";
    book.sections.push_back({file, "c" + std::to_string(s), epub::testing::xhtml_page(body)});
    book.toc.push_back({file, "Chapter " + std::to_string(s)});
  }
  std::ofstream(out, std::ios::binary) << epub::testing::make_epub(book);
  return 0;
}

int run(const std::string& path, int repeats) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  // The file is read into memory before the clock starts, so disk speed stays out of the result.
  const shell::BlobPtr blob = shell::make_memory_blob(buffer.str());
  double best = 1e9;
  size_t length = 0;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const epub::EpubBook book(blob);
    const epub::BookText text = epub::extract_book_text(book);
    // The fastest repeat is kept, as it was disturbed least by other work. The clock is read
    // before book and text are destroyed.
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    length = text.full_text.size();
  }
  std::cout << best << " " << length << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && argc > 2) {
    // The defaults give 50 sections of about 20,000 bytes, roughly 1 MB of markup.
    return make(argv[2], argc > 3 ? std::stoi(argv[3]) : 50, argc > 4 ? std::stoul(argv[4]) : 20'000);
  }
  if (mode == "run" && argc > 2) return run(argv[2], argc > 3 ? std::stoi(argv[3]) : 5);
  std::cerr << "usage: epub_bench_tool make <out.epub> [sections] [bytes] | run <book.epub> [repeats]\n";
  return 2;
}
