/*
 * Checks how downloads are named and written: requested names are reduced to plain file names, a
 * taken name gets a number, and a failed write leaves nothing in the folder. The fixture gives
 * each test a fresh path under the temporary directory, and names_in lists what really landed
 * there. The last test goes through the download_save command, which takes a blob id or a text and
 * replies with the name that was used. Some tests change permissions, limits or signal handling
 * and must put them back for those that follow.
 */
#include "shell/downloads.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <future>
#include <set>
#include <vector>

#include "shell/core_context.hpp"
#include "shell/download_commands.hpp"
#include "util/read_file.hpp"
#include "util/atomic_file.hpp"

using namespace pelio::shell;
namespace fs = std::filesystem;

namespace {

// The span only points at the text, so the text must outlive it.
std::span<const std::byte> bytes_of(std::string_view text) { return std::as_bytes(std::span(text.data(), text.size())); }

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Looks at lead bytes and their continuation bytes, which is enough to notice a character cut in
// half.
bool valid_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xE6 shifted right by 4 is 14, so three bytes. A stray
    // continuation byte matches no pattern and gives 0.
    const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

class DownloadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side apart. The downloads folder is
    // only named here, not made, so write_download has to create it.
    root_ = fs::temp_directory_path() / ("pelio-downloads-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    folder_ = root_ / "downloads";
  }
  void TearDown() override {
    std::error_code ec;
    // Without write permission on the folder, remove_all could not delete files inside it. The
    // error code is ignored because some tests never create the folder.
    fs::permissions(folder_, fs::perms::owner_all, ec);
    fs::remove_all(root_);
  }

  fs::path root_;
  fs::path folder_;
};

}  // namespace

TEST(DownloadNames, UntrustedNamesBecomeSafeFileNames) {
  const std::string cjk300 = [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s += "\xe6\x9b\xb8";  // 書
    return s;
  }();
  // Both slashes and backslashes separate folders, and only the last part is kept. If nothing
  // usable remains the name is "download". Each control or direction character becomes one
  // underscore, counted by character and not by byte: U+0085 takes two bytes but gives one
  // underscore. The name with a zero byte needs its length of 14 spelled out, or the string would
  // end at that byte.
  const struct {
    std::string requested;
    std::string expected;
  } cases[] = {
      {"Moby Dick.epub", "Moby Dick.epub"},
      {"README", "README"},
      {"my.book.v2.pdf", "my.book.v2.pdf"},
      {".pelio", "download.pelio"},
      {"../x", "x"},
      {"a/b", "b"},
      {"..\\..\\windows\\evil.exe", "evil.exe"},
      {"/etc/passwd", "passwd"},
      {"dir/", "download"},
      {".", "download"},
      {"..", "download"},
      {"", "download"},
      {"   ", "download"},
      {std::string("bad\0name\n\x1b.txt", 14), "bad_name__.txt"},
      {"tab\x7f\xc2\x85.md", "tab__.md"},
      {"invoice\u202Etxt.exe", "invoice_txt.exe"},
      {"\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200F\u061C.pdf", "___________.pdf"},
      {"caf\u00e9 \u2014 \u2065\u206A.txt", "caf\u00e9 \u2014 \u2065\u206A.txt"},  // neighbours stay
  };
  for (const auto& c : cases) EXPECT_EQ(safe_download_name(c.requested), c.expected) << c.requested;

  const std::string long_name = safe_download_name(cjk300 + ".epub");
  EXPECT_LE(long_name.size(), kMaxDownloadNameBytes);
  EXPECT_TRUE(long_name.ends_with(".epub")) << long_name;
  EXPECT_TRUE(valid_utf8(long_name));
  // Without the 5 bytes of ".epub" the rest must be whole characters of 3 bytes each.
  EXPECT_EQ((long_name.size() - 5) % 3, 0u);

  const std::string no_extension = safe_download_name(cjk300);
  EXPECT_LE(no_extension.size(), kMaxDownloadNameBytes);
  EXPECT_TRUE(valid_utf8(no_extension));
}

TEST(DownloadNames, NumberedVariantGoesBeforeTheLastExtension) {
  // Number 0 stands for the first try and leaves the name as it is.
  EXPECT_EQ(numbered_download_name("book.pdf", 0), "book.pdf");
  EXPECT_EQ(numbered_download_name("book.pdf", 1), "book (1).pdf");
  EXPECT_EQ(numbered_download_name("archive.tar.gz", 2), "archive.tar (2).gz");
  EXPECT_EQ(numbered_download_name("README", 3), "README (3)");
}

TEST_F(DownloadsTest, WritesUnderTheNameAndNumbersWhenTaken) {
  EXPECT_EQ(write_download(folder_, "notes.md", bytes_of("first")), "notes.md");
  EXPECT_EQ(write_download(folder_, "notes.md", bytes_of("second")), "notes (1).md");
  EXPECT_EQ(write_download(folder_, "../notes.md", bytes_of("third")), "notes (2).md");
  EXPECT_EQ(pelio::util::read_file(folder_ / "notes.md"), "first");
  EXPECT_EQ(pelio::util::read_file(folder_ / "notes (1).md"), "second");
  EXPECT_EQ(pelio::util::read_file(folder_ / "notes (2).md"), "third");
  EXPECT_EQ(names_in(folder_), (std::set<std::string>{"notes.md", "notes (1).md", "notes (2).md"}));
  // The third name asked for the parent folder, so nothing but the downloads folder may be there.
  EXPECT_EQ(names_in(root_), (std::set<std::string>{"downloads"}));
}

TEST_F(DownloadsTest, ConcurrentDownloadsOfOneNameGetDifferentFiles) {
  constexpr int kWriters = 8;
  std::vector<std::future<std::string>> writers;
  std::vector<std::string> contents;
  // All contents are ready before the first task starts, since the tasks refer to this vector and
  // its growth would move the strings.
  for (int i = 0; i < kWriters; ++i) contents.push_back(std::string(200000, static_cast<char>('a' + i)));
  for (int i = 0; i < kWriters; ++i) {
    // The index is captured by value because the loop moves on while the tasks run.
    writers.push_back(std::async(std::launch::async, [&, i] { return write_download(folder_, "same.txt", bytes_of(contents[i])); }));
  }
  std::set<std::string> names;
  for (int i = 0; i < kWriters; ++i) {
    const std::string name = writers[i].get();
    names.insert(name);
    // Each file holds one repeated letter, so a mix of two writers or a short file would show.
    EXPECT_EQ(pelio::util::read_file(folder_ / name), contents[i]) << name;
  }
  EXPECT_EQ(names.size(), size_t{kWriters});
  EXPECT_EQ(names_in(folder_), names);  // no temporary file left behind
}

TEST_F(DownloadsTest, AFolderThatCannotBeMadeFailsWithTheSystemsReason) {
  // A file where the folder should be: cannot be made even by root.
  fs::create_directories(root_);
  pelio::util::write_file_atomically(root_ / "blocked", std::string_view("x"));
  try {
    write_download(root_ / "blocked", "book.pdf", bytes_of("bytes"));
    FAIL() << "writing into a file must fail";
  } catch (const std::system_error& error) {
    // The message is the system's text alone, with no path or call in front of it.
    EXPECT_STREQ(error.what(), "Not a directory");
  }
}

TEST_F(DownloadsTest, AReadOnlyFolderFailsAndLeavesNothing) {
  fs::create_directories(folder_);
  // Read and execute rights remain so that the folder can still be listed at the end.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  // Permissions do not bind root: the attempt then runs in a child as nobody.
  const pid_t child = ::geteuid() == 0 ? ::fork() : -1;
  // The value is 0 in the child, the child's id in the parent, and -1 when the test is not root
  // and makes no fork. The child leaves through _exit, so it runs neither TearDown nor the
  // remaining tests.
  if (child == 0) {
    // Exit codes: 0 for the expected refusal, 1 if the write succeeded, 2 for another system
    // error, 3 if the switch of user failed.
    int outcome = 3;
    // The group must change first, because after setuid the process no longer has the right to do
    // it.
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
      try {
        write_download(folder_, "book.pdf", bytes_of("bytes"));
        outcome = 1;
      } catch (const std::system_error& error) {
        outcome = error.code().value() == EACCES ? 0 : 2;
      }
    }
    ::_exit(outcome);
  }
  if (child > 0) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child outcome " << WEXITSTATUS(status);
  } else {
    try {
      write_download(folder_, "book.pdf", bytes_of("bytes"));
      ADD_FAILURE() << "writing into a read-only folder must fail";
    } catch (const std::system_error& error) {
      EXPECT_STREQ(error.what(), "Permission denied");
    }
  }
  EXPECT_TRUE(names_in(folder_).empty());
}

TEST_F(DownloadsTest, AWriteCutShortLeavesNoPartialFile) {
  // The file size limit stands in for a full disk: the write fails midway.
  struct rlimit old_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // Passing the limit raises SIGXFSZ, which ends the process by default. With the signal ignored,
  // the write returns an error instead.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  // Only the soft limit is lowered, so the process may raise it again afterwards. The 1 MiB
  // written below is 16 times this limit.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string big(1 << 20, 'x');
  // Stays empty if nothing is thrown, which fails the comparison below. That check waits until the
  // limit and the handler, both process-wide, are restored.
  std::string reason;
  try {
    write_download(folder_, "big.pdf", bytes_of(big));
  } catch (const std::system_error& error) {
    reason = error.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(reason, "File too large");
  EXPECT_TRUE(names_in(folder_).empty());
}

TEST_F(DownloadsTest, CommandWritesBlobsAndTextsAndReportsFailures) {
  AppPaths paths{root_ / "data", root_ / "config", root_ / "data/books", root_ / "print", folder_};
  CoreContext context(paths);
  CommandRegistry commands;
  register_download_commands(commands, context);

  const auto blob = context.blobs.add(make_memory_blob(std::string("%PDF-1.4 bytes")));
  EXPECT_EQ(commands.invoke("download_save", {{"name", "paper.pdf"}, {"blobId", blob}}), (Json{{"name", "paper.pdf"}}));
  // The same name is now taken, so the reply must carry the numbered one.
  EXPECT_EQ(commands.invoke("download_save", {{"name", "paper.pdf"}, {"text", "text"}}), (Json{{"name", "paper (1).pdf"}}));
  EXPECT_EQ(pelio::util::read_file(folder_ / "paper.pdf"), "%PDF-1.4 bytes");
  EXPECT_EQ(pelio::util::read_file(folder_ / "paper (1).pdf"), "text");

  pelio::util::write_file_atomically(root_ / "file", std::string_view("x"));
  // Here the downloads path is an ordinary file, so the folder cannot be made.
  CoreContext blocked(AppPaths{root_ / "data", root_ / "config", root_ / "data/books", root_ / "print", root_ / "file"});
  CommandRegistry blocked_commands;
  register_download_commands(blocked_commands, blocked);
  try {
    blocked_commands.invoke("download_save", {{"name", "a.txt"}, {"text", "t"}});
    FAIL() << "must fail";
  } catch (const CommandError& error) {
    // The command must pass the system's reason on unchanged as a CommandError.
    EXPECT_STREQ(error.what(), "Not a directory");
  }
}
