// Benchmark helper for bench/pdf.sh.
//   pdf_bench make <file.pdf> <pages>        writes a generated text book
//   pdf_bench text <file.pdf>                pdf_open + pdf_text, result serialised
//   pdf_bench render <file.pdf> <page> <scale>  the page image as the page gets it
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "pdf/pdf_commands.hpp"
#include "pdf_fixture.hpp"
#include "util/atomic_file.hpp"

namespace {

using pelio::shell::Json;

// Generates a book whose text depends only on the page count: the seed is fixed, so repeated runs
// measure the same content.
pelio::pdf::testing::PdfRecipe book(int pages) {
  static const char* words[] = {"reader", "margin", "quiet", "harbour", "lantern", "winter", "pages", "the",
                                "of",     "and",    "river", "stone",   "letter",  "window", "after", "long"};
  pelio::pdf::testing::PdfRecipe recipe;
  recipe.title = "Generated Benchmark Book";
  recipe.compress = true;
  unsigned seed = 7;
  for (int p = 0; p < pages; ++p) {
    pelio::pdf::testing::FixturePage page;
    for (int line = 0; line < 40; ++line) {
      std::string text;
      // Adds whole words until the line has at least 80 characters. The longest word takes 8 with
      // its space, so a line ends up between 80 and 87.
      while (text.size() < 80) {
        seed = seed * 1103515245 + 12345;
        // Uses the upper bits because the lowest bits of this kind of generator repeat in short
        // cycles. The remainder by 16 matches the 16 words, so the index runs from 0 to 15.
        // Overflow in the step above is harmless, since unsigned arithmetic wraps.
        text += words[(seed >> 16) % 16];
        text += ' ';
      }
      page.lines.push_back(text);
    }
    recipe.pages.push_back(std::move(page));
  }
  return recipe;
}

// Holds the command registry and context that one run needs, so the benchmark goes through the
// same commands as the callers of pdf_open and pdf_text.
struct Session {
  pelio::shell::CommandRegistry commands;
  pelio::shell::CoreContext context;
  Session()
      : context({std::filesystem::temp_directory_path() / "pelio-pdf-bench", {}, {}, {}}) {
    pelio::pdf::register_pdf_commands(commands, context);
  }
  // pdf_open takes a blob id, not a path, so the file is registered as a blob first. The returned
  // document id is what the later calls need.
  std::string open(const std::string& path) {
    const std::string blob = context.blobs.add(pelio::shell::read_file_blob(path));
    return commands.invoke("pdf_open", {{"blobId", blob}})["docId"];
  }
};

}  // namespace

// Exits with 0 when a mode has run, 1 when it threw, and 2 when the mode or its number of
// arguments does not fit.
int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "make" && argc == 4) {
      pelio::util::write_file_atomically(argv[2], pelio::pdf::testing::make_pdf(book(std::stoi(argv[3]))));
      return 0;
    }
    if (mode == "text" && argc == 3) {
      Session session;
      const std::string id = session.open(argv[2]);
      // The dump to text is part of the work on purpose: the reply counts as finished once it is
      // serialised.
      const std::string reply = session.commands.invoke("pdf_text", {{"docId", id}}).dump();
      std::fprintf(stderr, "%zu bytes of reply\n", reply.size());
      return 0;
    }
    if (mode == "render" && argc == 5) {
      Session session;
      const std::string id = session.open(argv[2]);
      const auto route = session.context.resources.match("pdf/" + id + "/" + argv[3] + ".png");
      // The matched route holds the handler and what it matched. The handler takes the query
      // separately, without the question mark.
      const auto image = route->first(route->second, std::string("scale=") + argv[4]);
      std::fprintf(stderr, "%zu bytes of PNG\n", image.body->size());
      return 0;
    }
  } catch (const std::exception& error) {
    std::cerr << "pdf_bench: " << error.what() << '\n';
    return 1;
  }
  std::cerr << "usage: pdf_bench make <file> <pages> | text <file> | render <file> <page> <scale>\n";
  return 2;
}
