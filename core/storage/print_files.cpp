// Derives a print file's name from a document title, writes the bytes under that name and can hand
// the file to an opener. The title is made valid UTF-8, has its unsafe characters replaced, and is
// trimmed, cut to length and trimmed again before the extension goes on. Both opening functions
// write through write_print_file and differ in what an opener's failure becomes: an exception in
// one, a JSON result with the path in the other.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "storage/print_files.hpp"

#include <pcre2.h>

#include <memory>
#include <stdexcept>

#include "shell/command_registry.hpp"
#include "util/atomic_file.hpp"
#include "util/utf.hpp"

namespace pelio::storage {
namespace {

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
using Pattern = std::unique_ptr<pcre2_code, CodeFree>;

// Letters and digits in the Unicode sense are the Alphabetic property and
// the numeric categories (Nd, Nl, No).
const pcre2_code* unsafe_character_pattern() {
  // Compiled on the first call and shared by later ones; if compiling throws, the next call tries
  // again.
  static const Pattern pattern = [] {
    constexpr std::string_view source = R"([^\p{Alphabetic}\p{N} _\-])";
    int error = 0;
    PCRE2_SIZE offset = 0;
    Pattern compiled(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                                   PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr));
    if (!compiled) throw std::logic_error("print file name pattern does not compile");
    return compiled;
  }();
  return pattern.get();
}

std::string replace_unsafe_characters(const std::string& text) {
  // Every match becomes one "_", so the result is never longer than the text.
  std::string out(text.size() + 1, '\0');
  // Goes in as the capacity, with room for the closing zero, and comes back as the length without
  // it: 4 and then 3 for "a/b".
  PCRE2_SIZE out_length = out.size();
  // PCRE2_NO_UTF_CHECK skips validation, so the text must already be valid UTF-8; print_file_name
  // sanitizes it first.
  const int rc = pcre2_substitute(unsafe_character_pattern(), reinterpret_cast<PCRE2_SPTR>(text.data()),
                                  text.size(), 0, PCRE2_SUBSTITUTE_GLOBAL | PCRE2_NO_UTF_CHECK, nullptr, nullptr,
                                  reinterpret_cast<PCRE2_SPTR>("_"), 1,
                                  reinterpret_cast<PCRE2_UCHAR*>(out.data()), &out_length);
  if (rc < 0) throw shell::CommandError("Cannot make a print file name");
  out.resize(out_length);
  return out;
}

std::string_view trim_spaces(std::string_view text) {
  // Only the plain space survives the replacement, so it is the only white
  // space left to trim.
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// File names are limited to 255 bytes; a long title (300 CJK letters are
// 900 bytes) keeps its first letters, cut between two characters.
constexpr size_t kMaxTitleBytes = 200;

std::string_view cut_at_character(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // text[cut] is the first byte dropped; while it is a continuation byte, the cut lies inside a
  // character. With three-byte letters, 200 moves back to 198 and keeps 66 letters.
  size_t cut = max_bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

}  // namespace

std::string print_file_name(std::string_view title) {
  const std::string replaced = replace_unsafe_characters(util::sanitize_utf8(title));
  // The cut can leave a space at the end, hence the second trim. The views point into `replaced`,
  // which must outlive them.
  const auto trimmed = trim_spaces(cut_at_character(trim_spaces(replaced), kMaxTitleBytes));
  return trimmed.empty() ? std::string("book.pdf") : std::string(trimmed) + ".pdf";
}

std::filesystem::path write_print_file(const std::filesystem::path& print_folder, std::string_view name,
                                       std::span<const std::byte> bytes) {
  // An empty folder would make the path relative to the working directory.
  if (print_folder.empty()) throw shell::CommandError("The print folder is not available");
  const auto path = print_folder / print_file_name(name);
  try {
    util::write_file_atomically(path, bytes);
  } catch (const std::runtime_error& error) {
    throw shell::CommandError(error.what());
  }
  return path;
}

std::filesystem::path write_temp_pdf_and_open(const std::filesystem::path& print_folder, std::string_view name,
                                              std::span<const std::byte> bytes, const shell::Opener& open) {
  const auto path = write_print_file(print_folder, name, bytes);
  try {
    open(path.string());
  } catch (const std::exception& error) {
    throw shell::CommandError(error.what());
  }
  return path;
}

shell::Json print_and_open(const std::filesystem::path& print_folder, std::string_view name,
                           std::span<const std::byte> bytes, const shell::Opener& open) {
  const auto path = write_print_file(print_folder, name, bytes);
  try {
    open(path.string());
  } catch (const std::exception& error) {
    // Only the opener's failure ends here; a failed write has already thrown above.
    return shell::Json{{"savedAt", path.string()}, {"reason", error.what()}};
  }
  return shell::Json{{"opened", true}};
}

}  // namespace pelio::storage
