/*
 * Checks how a book title becomes a PDF file name, and how the PDF is written to a folder and then
 * handed to an opener. The opener is passed in as a function, so the tests record the paths or
 * throw instead of starting a real application. The order matters throughout: the file is complete
 * before the opener runs, it survives a failing opener, and a failed write means that the opener
 * is not called.
 */
#include "storage/print_files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/command_registry.hpp"
#include "temp_folder.hpp"
#include "util/atomic_file.hpp"
#include "util/read_file.hpp"

namespace pelio::storage {
namespace {

using ::testing::ElementsAre;
using ::testing::ThrowsMessage;
using ::testing::StrEq;

// The span only points into the text, so the text must outlive it; the string literals used here
// do.
std::span<const std::byte> as_bytes(std::string_view text) { return std::as_bytes(std::span(text.data(), text.size())); }

TEST(PrintFileName, FollowsTheNamingRules) {
  // Unwanted characters are replaced one for one, so "../../" becomes six underscores and the
  // four-byte book emoji just one. Letters and numbers of any script shown here stay. Outer spaces
  // are trimmed but a leading tab is replaced, and a title with nothing left becomes "book".
  const struct {
    const char* title;
    const char* file;
  } cases[] = {
      {"Moby Dick", "Moby Dick.pdf"},
      {"Ch. 1: Start", "Ch_ 1_ Start.pdf"},
      {"  ", "book.pdf"},
      {"", "book.pdf"},
      {"???", "___.pdf"},
      {"A/B", "A_B.pdf"},
      {"Ünïcode Title", "Ünïcode Title.pdf"},
      {"..", "__.pdf"},
      {"../../etc/passwd", "______etc_passwd.pdf"},
      {"a\\b", "a_b.pdf"},
      {"  padded title  ", "padded title.pdf"},
      {"tab\there", "tab_here.pdf"},
      {"\tlead", "_lead.pdf"},
      {"well-known_name", "well-known_name.pdf"},
      {"東京 Ελληνικά Кириллица", "東京 Ελληνικά Кириллица.pdf"},
      {"Ⅻ ½ ٣", "Ⅻ ½ ٣.pdf"},
      {"Book 📘", "Book _.pdf"},
      {"line\nbreak", "line_break.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(print_file_name(c.title), c.file) << ::testing::PrintToString(c.title);
}

TEST(PrintFileName, ALongTitleIsCutBetweenCharactersToAFileNameTheSystemTakes) {
  std::string title;
  for (int i = 0; i < 300; ++i) title += "東";  // 900 bytes
  const std::string name = print_file_name(title);
  EXPECT_LE(name.size(), 255u);
  // Each character takes three bytes, so 66 of them make 198, and ".pdf" brings the name to 202
  // bytes.
  EXPECT_EQ(name, title.substr(0, 198) + ".pdf");  // 66 whole characters
}

class PrintFilesTest : public ::testing::Test {
 protected:
  std::filesystem::path print_dir() const { return folder_.path() / "tmp" / "Pelio"; }

  testing::TempFolder folder_;
  std::vector<std::string> opened_;
  shell::Opener recorder_ = [this](const std::string& path) { opened_.push_back(path); };
};

TEST_F(PrintFilesTest, WritesThenOpensAndOverwritesSameTitle) {
  const auto path = write_temp_pdf_and_open(print_dir(), "Ch. 1: Start", as_bytes("%PDF-1 first"), recorder_);
  write_temp_pdf_and_open(print_dir(), "Ch. 1: Start", as_bytes("%PDF-1 second"), recorder_);

  EXPECT_EQ(path, print_dir() / "Ch_ 1_ Start.pdf");
  EXPECT_THAT(opened_, ElementsAre(path.string(), path.string()));
  EXPECT_EQ(util::read_file(path), "%PDF-1 second");
  // A single entry shows that the second write replaced the first and left no temporary file
  // beside it.
  EXPECT_EQ(testing::list_tree(print_dir()).size(), 1u);
}

TEST_F(PrintFilesTest, OpenerFailureIsReportedAndFileKept) {
  const shell::Opener failing = [](const std::string&) { throw std::runtime_error("No application for PDF"); };
  // The opener throws a plain runtime_error; the caller gets a CommandError with the same text.
  EXPECT_THAT([&] { write_temp_pdf_and_open(print_dir(), "Doc", as_bytes("%PDF"), failing); },
              ThrowsMessage<shell::CommandError>(StrEq("No application for PDF")));
  EXPECT_EQ(util::read_file(print_dir() / "Doc.pdf"), "%PDF");

  // The print command tells where the file is, so the reader can open it by hand.
  const auto answer = print_and_open(print_dir(), "Doc", as_bytes("%PDF again"), failing);
  EXPECT_EQ(answer.at("savedAt"), (print_dir() / "Doc.pdf").string());
  EXPECT_EQ(util::read_file(print_dir() / "Doc.pdf"), "%PDF again");
  // The whole answer is compared, so a successful open must not carry savedAt.
  EXPECT_EQ(print_and_open(print_dir(), "Doc", as_bytes("%PDF"), recorder_), shell::Json({{"opened", true}}));
}

TEST_F(PrintFilesTest, UnwritableFolderFailsWithoutOpening) {
  // A file standing where the folder should be makes the write fail.
  util::write_file_atomically(print_dir(), std::string_view("not a folder"));
  EXPECT_THROW(write_temp_pdf_and_open(print_dir(), "Doc", as_bytes("%PDF"), recorder_), shell::CommandError);
  EXPECT_TRUE(opened_.empty());
}

}  // namespace
}  // namespace pelio::storage
