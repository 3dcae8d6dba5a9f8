// Reads one MOBI/AZW/AZW3 or FB2 book the way the bridge commands do and
// writes its text to standard output; title, author, cover and the path the
// text took go to standard error. bench/mobi.sh times it.
#include <fstream>
#include <iostream>
#include <sstream>

#include "fb2/fb2_book.hpp"
#include "library/embedded_cover.hpp"
#include "mobi/mobi_book.hpp"

namespace {

template <class Book>
void report(const Book& book, std::string_view path) {
  std::cerr << "path: " << path << "\ntitle: " << book.title.value_or("(none)")
            << "\nauthor: " << book.author.value_or("(none)") << "\ncover: "
            << (book.cover ? std::to_string(book.cover->size()) + " bytes" : "(none)") << ", as a library cover: "
            << (pelio::library::embedded_cover_data_url(book.cover) ? "yes" : "no") << "\n";
  std::cout << book.text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pelio_book_tool book.mobi|book.azw3|book.fb2\n";
    return 2;
  }
  const std::string name = argv[1];
  std::ifstream in(name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  try {
    if (name.ends_with(".fb2")) {
      report(pelio::fb2::load_fb2(bytes.str()), "fb2");
    } else {
      const auto book = pelio::mobi::load_mobi(bytes.str());
      report(book, pelio::mobi::text_path_name(book.path));
    }
  } catch (const std::exception& error) {
    std::cerr << "error: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
