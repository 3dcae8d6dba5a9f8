// Runs one text-format bridge command on a file the way the page would and
// prints the best processor time of a few runs, then the time the JSON text
// of the reply takes (the bridge's share, the same for every command);
// bench/text.sh compares the first with peer tools. "cmark-gfm" runs the
// cmark-gfm library's own HTML renderer instead, as the Markdown peer.
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>

#include "shell/core_context.hpp"
#include "text/text_commands.hpp"

namespace {

double cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Processor time (not wall time) so that other work on the machine does not
// blur the figure; best of `runs`.
double best_time(int runs, const std::function<void()>& work) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const double start = cpu_seconds();
    work();
    best = std::min(best, cpu_seconds() - start);
  }
  return best;
}

// Parse and HTML of the GitHub dialect, as the library's own tool does it.
void cmark_gfm_html(std::string_view bytes) {
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_FOOTNOTES);
  for (const char* name : {"table", "strikethrough", "autolink", "tasklist"})
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
  cmark_parser_feed(parser, bytes.data(), bytes.size());
  cmark_node* root = cmark_parser_finish(parser);
  char* html = cmark_render_html(root, CMARK_OPT_FOOTNOTES, cmark_parser_get_syntax_extensions(parser));
  cmark_get_default_mem_allocator()->free(html);
  cmark_node_free(root);
  cmark_parser_free(parser);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: pelio_text_tool text|docx|markdown|html|cmark-gfm FILE [RUNS [print]]\n";
    return 2;
  }
  using namespace pelio;
  const std::string mode = argv[1];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const auto blob = shell::read_file_blob(argv[2]);

  if (mode == "cmark-gfm") {
    cmark_gfm_core_extensions_ensure_registered();
    const double seconds = best_time(runs, [&] { cmark_gfm_html(blob->view()); });
    std::cout << seconds << "\n";
    return 0;
  }

  const std::map<std::string, std::string> commands = {
      {"text", "text_load"}, {"docx", "docx_convert"}, {"markdown", "markdown_render"}, {"html", "html_book_load"}};
  const auto command = commands.find(mode);
  if (command == commands.end()) return 2;
  const auto home = std::filesystem::temp_directory_path() / "pelio-text-tool";
  shell::CoreContext context(shell::AppPaths{home, home, home / "books", home / "print"});
  shell::CommandRegistry registry;
  shell::GrantedPaths granted_paths;
  text::register_text_commands(registry, context, granted_paths);
  const shell::Json args = {{"blobId", context.blobs.add(blob)}};
  try {
    shell::Json reply;
    const double seconds = best_time(runs, [&] { reply = registry.invoke(command->second, args); });
    const double json_seconds = best_time(1, [&] { (void)reply.dump(); });
    std::cout << seconds << " " << json_seconds << "\n";
    if (argc > 4 && std::string_view(argv[4]) == "print") std::cout << reply.dump(2) << "\n";
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
