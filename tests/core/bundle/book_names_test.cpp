/*
 * Checks the two directions of naming around a bundle: the name a bundle claims for its book
 * becomes a plain file name with a fitting extension, and a title becomes the name of a .pel file.
 */
#include <gtest/gtest.h>

#include "bundle/book_names.hpp"

namespace pelio::bundle {
namespace {

TEST(BookNames, ClaimedNamesBecomePlainNamesOfTheBookType) {
  struct Case {
    const char* claimed;
    const char* type;
    const char* expected;
  };
  // Folders are cut at either kind of slash, and control and direction characters are removed. An
  // extension that suits the type stays, whatever its case; otherwise the type is appended, so
  // inner.pel becomes inner.pel.epub.
  const Case cases[] = {
      {"Moby Dick.epub", "epub", "Moby Dick.epub"},
      {"../../etc/passwd", "epub", "passwd.epub"},
      {"C:\\books\\story.TXT", "txt", "story.TXT"},
      {"inner.pel", "epub", "inner.pel.epub"},
      {"comic.cbr", "cbz", "comic.cbr"},
      {"notes.azw3", "mobi", "notes.azw3"},
      {"", "pdf", "book.pdf"},
      {"../", "pdf", "book.pdf"},
      {".hidden.pdf", "pdf", "hidden.pdf"},
      {"evil\u202etxt.exe", "txt", "eviltxt.exe.txt"},
      {"tab\tname.md", "md", "tabname.md"},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_book_name(c.claimed, c.type), c.expected) << c.claimed;
}

TEST(BookNames, BundleFileNames) {
  EXPECT_EQ(bundle_file_name("Moby Dick"), "moby-dick.pel");
  EXPECT_EQ(bundle_file_name(""), "book.pel");
  EXPECT_EQ(bundle_file_name("Ünïcode 📚"), "-n-code---.pel");  // the emoji is two UTF-16 units
  // Fifty letters are cut to forty before the extension is added.
  EXPECT_EQ(bundle_file_name(std::string(50, 'A')), std::string(40, 'a') + ".pel");
}

TEST(BookNames, OnlyReaderTypesAreBookTypes) {
  for (const char* type : {"pdf", "epub", "txt", "docx", "mobi", "fb2", "cbz", "html", "md"}) EXPECT_TRUE(is_book_type(type)) << type;
  for (const char* type : {"pel", "pelio", "", "exe", "../epub"}) EXPECT_FALSE(is_book_type(type)) << type;
}

}  // namespace
}  // namespace pelio::bundle
