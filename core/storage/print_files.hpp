#pragma once
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "shell/core_context.hpp"

namespace pelio::storage {

// The file name of a print file for a document title: every character that
// is not a Unicode letter or digit, a space, "-" or "_" becomes "_", white
// space is trimmed from both ends, ".pdf" is appended; "book.pdf" when
// nothing is left.
std::string print_file_name(std::string_view title);

// Writes `bytes` atomically to print_file_name(name) in `print_folder`
// (created when missing; an earlier print of that title is replaced) and
// hands the file to `open`. Throws CommandError with the operating system's
// or the opener's text. Returns the file written.
std::filesystem::path write_temp_pdf_and_open(const std::filesystem::path& print_folder, std::string_view name,
                                              std::span<const std::byte> bytes, const shell::Opener& open);

// Writes `bytes` as the print file of `name` (as write_temp_pdf_and_open)
// and returns its path, without opening it.
std::filesystem::path write_print_file(const std::filesystem::path& print_folder, std::string_view name,
                                       std::span<const std::byte> bytes);

// Writes the print file and hands it to `open`: {"opened": true}, or, when
// no application takes it, {"savedAt": path, "reason": the opener's text}
// (the file stays, so the reader can open it by hand). Throws CommandError
// when the file cannot be written.
shell::Json print_and_open(const std::filesystem::path& print_folder, std::string_view name,
                           std::span<const std::byte> bytes, const shell::Opener& open);

}  // namespace pelio::storage
