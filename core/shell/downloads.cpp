/*
 * Turns a requested name into a plain file name and writes content under it without overwriting
 * what is there. The content goes to a temporary file in the same folder, is flushed, and is then
 * moved to the first free numbered name. A guard object removes the temporary file on every exit
 * before that move succeeds. Failures of the system calls are raised as std::system_error carrying
 * the errno value.
 */
#include "shell/downloads.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "util/file_descriptor.hpp"
#include "util/utf.hpp"

namespace pelio::shell {
namespace {

constexpr unsigned kMaxVariants = 10000;
// A longer tail after the last dot is not treated as an extension when the
// name has to be cut.
constexpr size_t kMaxKeptExtensionBytes = 32;

// The generic category makes code().message() the system's errno text, which download_save passes
// on to the page.
[[noreturn]] void fail(int err) { throw std::system_error(err, std::generic_category()); }

// Removes the temporary file unless the download was placed.
class TemporaryFile {
 public:
  // Takes a file that already exists; copying is disabled because two owners would both unlink the
  // path.
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!placed_) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void placed() { placed_ = true; }

 private:
  std::string path_;
  bool placed_ = false;
};

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// C1 control characters U+0080..U+009F, encoded as C2 80..C2 9F.
bool is_c1_control(std::string_view text, size_t i) {
  // The bound on i + 1 is tested before the second byte is read, so a lone C2 at the end matches
  // nothing.
  return static_cast<unsigned char>(text[i]) == 0xc2 && i + 1 < text.size() &&
         static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9f;
}

// Bidirectional formatting characters (U+200E/F, U+202A..U+202E,
// U+2066..U+2069, U+061C), which can make "txt.exe" read as "exe.txt":
// their UTF-8 length at `i`, or 0.
size_t bidi_control_length(std::string_view text, size_t i) {
  // Reads past the end yield 0, which matches no byte tested below, so a sequence cut short is
  // simply not recognised.
  const auto at = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
  if (at(0) == 0xd8 && at(1) == 0x9c) return 2;
  if (at(0) != 0xe2) return 0;
  const unsigned second = at(1), third = at(2);
  const bool marks = second == 0x80 && (third == 0x8e || third == 0x8f);
  const bool embeddings = second == 0x80 && third >= 0xaa && third <= 0xae;
  const bool isolates = second == 0x81 && third >= 0xa6 && third <= 0xa9;
  return marks || embeddings || isolates ? 3 : 0;
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The longest prefix of at most `bytes` bytes that ends on a character boundary.
std::string_view utf8_prefix(std::string_view text, size_t bytes) {
  // When the text is longer, text[bytes] is the first byte dropped. If it is a continuation byte
  // the cut would split a character, so the limit steps back to that character's first byte: with
  // a limit of 200 and a two-byte character at 199 and 200, 199 bytes remain.
  if (text.size() <= bytes) return text;
  while (bytes > 0 && is_continuation(text[bytes])) --bytes;
  return text.substr(0, bytes);
}

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Where the extension starts (its dot), or npos; a leading dot starts no extension.
size_t extension_start(std::string_view name) {
  // A dot at 0 counts as no extension, so numbering ".profile" gives ".profile (1)" and not "
  // (1).profile".
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view::npos : dot;
}

std::string replace_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (is_control(static_cast<unsigned char>(text[i]))) {
      out += '_';
    } else if (is_c1_control(text, i)) {
      out += '_';
      // The second byte is skipped too, so one character becomes one underscore and no stray
      // continuation byte is left in the name.
      ++i;
    } else if (const size_t length = bidi_control_length(text, i)) {
      out += '_';
      // One less than the length, because the loop's own ++i covers the last byte.
      i += length - 1;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string cap_length(const std::string& name) {
  if (name.size() <= kMaxDownloadNameBytes) return name;
  const size_t dot = extension_start(name);
  // The count includes the dot, so ".epub" is 5 bytes.
  const size_t extension = dot == std::string::npos ? 0 : name.size() - dot;
  if (extension == 0 || extension > kMaxKeptExtensionBytes) return std::string(utf8_prefix(name, kMaxDownloadNameBytes));
  // The stem gives up the bytes, not the extension: a 240-byte name ending in ".epub" keeps at
  // most 195 bytes of stem plus 5 of extension, 200 in all.
  const auto stem = utf8_prefix(std::string_view(name).substr(0, dot), kMaxDownloadNameBytes - extension);
  return std::string(stem) + name.substr(dot);
}

// Moves `from` to `to` unless `to` exists. Answers false when it exists.
bool place_without_replacing(const std::string& from, const std::string& to) {
  // The existence test and the move are one kernel operation, so no other writer can create the
  // target between them.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) fail(errno);
  // File systems without the no-replace rename: a hard link is just as exclusive.
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    fail(errno);
  }
  ::unlink(from.c_str());
  return true;
}

// Flushes the directory entry made by the move. Errors are ignored because the file already has
// its final name by then.
void sync_folder(const std::filesystem::path& folder) {
  util::FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.native() >= 0) ::fsync(dir.native());
}

}  // namespace

std::string safe_download_name(std::string_view requested) {
  // Runs first so that the byte scans and the cut further down work on well-formed UTF-8.
  const std::string text = util::sanitize_utf8(requested);
  std::string_view last = text;
  // Both separators count: "a/b\c.pdf" becomes "c.pdf", and "dir/" becomes empty and so ends up as
  // "download".
  if (const size_t cut = last.find_last_of("/\\"); cut != std::string_view::npos) last.remove_prefix(cut + 1);
  std::string name(trim_spaces(replace_controls(last)));
  if (name.empty() || name == "." || name == "..") return "download";
  // ".profile" becomes "download.profile". This precedes cap_length so that the added bytes count
  // towards the limit.
  if (name.front() == '.') name = "download" + name;
  return cap_length(name);
}

std::string numbered_download_name(const std::string& name, unsigned n) {
  if (n == 0) return name;
  const size_t dot = extension_start(name);
  const std::string suffix = " (" + std::to_string(n) + ")";
  if (dot == std::string::npos) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

std::string write_download(const std::filesystem::path& folder, std::string_view requested,
                           std::span<const std::byte> bytes) {
  return write_download_with(folder, requested, [bytes](std::ostream& out) {
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  });
}

std::string write_download_with(const std::filesystem::path& folder, std::string_view requested,
                                const std::function<void(std::ostream&)>& write) {
  const std::string name = safe_download_name(requested);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) fail(ec.value());

  // The temporary file sits in the target folder because neither a rename nor a hard link can
  // cross file systems.
  std::string pattern = (folder / ".pelio-download-XXXXXX").string();
  util::FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd.native() < 0) fail(errno);
  // mkostemp has replaced the X's in pattern by now, so this is the real path. The guard starts
  // after the check above, so it never unlinks a file that was not created.
  TemporaryFile temp(pattern);
  ::fchmod(fd.native(), 0644);
  {
    // Opens the same file a second time by path. Truncating keeps the inode, so the fsync on fd
    // below also covers what this stream wrote.
    std::ofstream out(temp.path(), std::ios::binary | std::ios::trunc);
    if (!out) fail(errno);
    write(out);
    // Closed explicitly so that an error in the final flush shows in the stream state; the
    // destructor would swallow it.
    out.close();
    if (!out) fail(errno ? errno : EIO);
  }
  // The data must reach the disk before the move, or a crash could leave the final name on an
  // incomplete file.
  if (::fsync(fd.native()) != 0 || fd.close() != 0) fail(errno);

  // n = 0 tries the plain name, then " (1)" up to " (9999)". The longest suffix is 7 bytes, so a
  // 200-byte name grows to 207 at most.
  for (unsigned n = 0; n < kMaxVariants; ++n) {
    const std::string candidate = numbered_download_name(name, n);
    if (place_without_replacing(temp.path(), (folder / candidate).string())) {
      temp.placed();
      sync_folder(folder);
      return candidate;
    }
  }
  // Reached only when all 10000 candidates are taken; the guard then removes the temporary file.
  fail(EEXIST);
}

}  // namespace pelio::shell
