/*
 * Checks the store that keeps each book's bytes in one file under the books folder. A book id
 * passes is_valid_book_id, then book_file_name turns it into a file name, and save, load, remove
 * and exists all work on that name. The tests hold the store to three promises: an id never
 * reaches outside the folder or into a subfolder, two ids never share a file, and a reader sees a
 * whole book or an error. Failures arrive as CommandError with a message fit to compare, while
 * exists answers false.
 */
#include "storage/book_file_store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "shell/command_registry.hpp"
#include "temp_folder.hpp"
#include "util/atomic_file.hpp"

namespace pelio::storage {
namespace {

using ::testing::IsEmpty;
using ::testing::ThrowsMessage;
using ::testing::StrEq;

// Only a view: the text must outlive the span.
std::span<const std::byte> as_bytes(std::string_view text) { return std::as_bytes(std::span(text.data(), text.size())); }

class BookFileStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path books_dir() const { return folder_.path() / "data" / "books"; }

  // Must stay above store_, whose initialiser calls books_dir() and so needs the folder to exist
  // already.
  testing::TempFolder folder_;
  BookFileStore store_{books_dir()};
};

TEST_F(BookFileStoreTest, RefusedIdsTouchNoFile) {
  // These two files lie exactly where "../victim" and "sub/x" would lead if such ids were used as
  // paths.
  util::write_file_atomically(folder_.path() / "data" / "victim", std::string_view("keep"));
  std::filesystem::create_directories(books_dir() / "sub");
  util::write_file_atomically(books_dir() / "sub" / "x", std::string_view("keep"));
  const auto before = testing::list_tree(folder_.path());

  // The last two ids are built with a length because they hold a zero byte. Without it they would
  // end there and test ".." and "a" instead.
  const std::string refused[] = {"",      ".",        "..",      "a/b",        "../x", "../victim",
                                 "/",     "sub/x",    "a\\b",    "..\\victim", "\\",   std::string("..\0x", 4),
                                 std::string("a\0b", 3)};
  for (const auto& id : refused) {
    SCOPED_TRACE("id " + ::testing::PrintToString(id));
    EXPECT_FALSE(is_valid_book_id(id));
    EXPECT_THAT([&] { store_.save(id, as_bytes("x")); }, ThrowsMessage<shell::CommandError>(StrEq("Invalid book id")));
    EXPECT_THAT([&] { store_.load(id); }, ThrowsMessage<shell::CommandError>(StrEq("Invalid book id")));
    EXPECT_THAT([&] { store_.remove(id); }, ThrowsMessage<shell::CommandError>(StrEq("Invalid book id")));
    // An invalid id is no error here, unlike in the three calls above.
    EXPECT_FALSE(store_.exists(id));
  }
  EXPECT_EQ(testing::list_tree(folder_.path()), before);
}

TEST_F(BookFileStoreTest, UnusualButSafeIdsAreAccepted) {
  // Dots are refused only when "." or ".." is the whole id; within a longer name they are
  // harmless.
  for (const std::string id : {"...", ".hidden", "a..b", "my_book_pdf_12345", "Ünïcode name", "a:b"}) {
    EXPECT_TRUE(is_valid_book_id(id)) << id;
    store_.save(id, as_bytes(id));
    EXPECT_TRUE(std::filesystem::exists(books_dir() / id)) << id;
  }
}

TEST_F(BookFileStoreTest, LongIdsAreStoredUnderBoundedNamesAndShortIdsKeepTheirOwn) {
  std::string accented;
  while (accented.size() < 300) accented += "é";  // two bytes each
  // The longest id that still serves as its own file name. One byte more, as in over_limit, and
  // the name is derived instead.
  const std::string at_limit(kPlainBookFileNameMax, 'a');
  const std::string over_limit = at_limit + "b";
  // 22 + 230 + 10 = 262 bytes, more than the 255 that the check below allows for a file name.
  const std::string long_name = "a_very_long_file_name_" + std::string(230, 'x') + "_pdf_12345";
  const struct {
    std::string id;
    bool plain_name;
  } cases[] = {{"my_book_pdf_12345", true}, {at_limit, true}, {over_limit, false}, {long_name, false}, {accented, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.size());
    store_.save(c.id, as_bytes(c.id));
    EXPECT_TRUE(store_.exists(c.id));
    EXPECT_EQ(store_.load(c.id)->view(), c.id);
    // Length is counted in bytes, not characters: the accented id has 150 letters but 300 bytes.
    EXPECT_LE(book_file_name(c.id).size(), 255u);
    EXPECT_EQ(book_file_name(c.id) == c.id, c.plain_name);
  }
  // Two long ids that differ only at the end keep two files.
  EXPECT_NE(book_file_name(over_limit), book_file_name(at_limit + "c"));
  // A book an earlier version stored under its plain short name is found.
  util::write_file_atomically(books_dir() / "stored_before_pdf_7", std::string_view("old bytes"));
  EXPECT_EQ(store_.load("stored_before_pdf_7")->view(), "old bytes");
  // Removal finds the derived names as well, so only the file written directly above remains.
  for (const auto& c : cases) store_.remove(c.id);
  EXPECT_EQ(testing::list_tree(books_dir()), (std::set<std::string>{"stored_before_pdf_7"}));
}

TEST_F(BookFileStoreTest, IdsThatLookLikeTemporariesSurviveTheStartUpSweep) {
  // "=sha256=…" would take a hashed id's file; the others look like temporaries, of this or an earlier version.
  const std::string ids[] = {"x.tmp-123", "book_pdf.tmp-4567", ".pelio-tmp-0123456789abcdef",
                             "=sha256=" + book_file_name(std::string(300, 'z')).substr(8)};
  // The last id spells out the file name that 300 times z gets: substr(8) drops the 8 characters
  // of "=sha256=" and the literal puts them back. Used as it stands, it would share that file.
  for (const auto& id : ids) store_.save(id, as_bytes(id));
  store_.save(std::string(300, 'z'), as_bytes("long"));
  // Makes every file an hour old, so that being too new cannot be the reason why the sweep spares
  // it.
  for (const auto& entry : std::filesystem::directory_iterator(books_dir()))
    std::filesystem::last_write_time(entry.path(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));

  EXPECT_EQ(util::remove_stale_temp_files(books_dir()), 0u);
  for (const auto& id : ids) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(util::is_atomic_temp_name(book_file_name(id)));
    EXPECT_EQ(store_.load(id)->view(), id);
  }
  // Still its own bytes, so the look-alike id saved earlier was given a different file.
  EXPECT_EQ(store_.load(std::string(300, 'z'))->view(), "long");
}

TEST_F(BookFileStoreTest, SaveLoadExistsDeleteLifecycle) {
  EXPECT_FALSE(store_.exists("book"));
  store_.save("book", as_bytes("first"));
  // Saving under an id in use replaces the book, here with longer content.
  store_.save("book", as_bytes("second version"));
  EXPECT_TRUE(store_.exists("book"));
  EXPECT_EQ(store_.load("book")->view(), "second version");

  store_.remove("book");
  EXPECT_FALSE(store_.exists("book"));
  EXPECT_THAT([&] { store_.remove("book"); }, ThrowsMessage<shell::CommandError>(StrEq("No such file or directory")));
  EXPECT_THAT([&] { store_.load("book"); }, ThrowsMessage<shell::CommandError>(StrEq("No such file or directory")));
}

TEST_F(BookFileStoreTest, EmptyBytesMakeAnEmptyFile) {
  // An empty span is a valid book, distinct from a missing one: it exists and loads with size 0.
  store_.save("empty", {});
  EXPECT_TRUE(store_.exists("empty"));
  EXPECT_EQ(store_.load("empty")->size(), 0u);
}

TEST_F(BookFileStoreTest, FolderUnderAnIdExistsButIsNeverLoadedOrDeleted) {
  std::filesystem::create_directories(books_dir() / "folder" / "inside");
  // exists answers for whatever has the name, so true does not promise that load will succeed.
  EXPECT_TRUE(store_.exists("folder"));
  EXPECT_THAT([&] { store_.load("folder"); }, ThrowsMessage<shell::CommandError>(StrEq("Is a directory")));
  EXPECT_THROW(store_.remove("folder"), shell::CommandError);
  EXPECT_TRUE(std::filesystem::exists(books_dir() / "folder" / "inside"));
}

TEST_F(BookFileStoreTest, FailedSaveLeavesNoTemporaryFile) {
  // A folder with something in it cannot be replaced by a file, so the save fails at a target that
  // is taken.
  std::filesystem::create_directories(books_dir() / "taken" / "inside");
  EXPECT_THROW(store_.save("taken", as_bytes("bytes")), shell::CommandError);
  // The listing would also show a temporary file left beside the target.
  EXPECT_EQ(testing::list_tree(books_dir()), (std::set<std::string>{"taken", "taken/inside"}));
}

TEST_F(BookFileStoreTest, UnusableFolderFailsButExistsStaysFalse) {
  // A plain file where the books folder should be.
  util::write_file_atomically(books_dir(), std::string_view("not a folder"));
  EXPECT_THROW(store_.save("book", as_bytes("x")), shell::CommandError);
  // The system's reason differs from that for a missing book, which gives "No such file or
  // directory".
  EXPECT_THAT([&] { store_.load("book"); }, ThrowsMessage<shell::CommandError>(StrEq("Not a directory")));
  EXPECT_FALSE(store_.exists("book"));
  EXPECT_FALSE(BookFileStore("").exists("book"));
}

TEST_F(BookFileStoreTest, ReadersNeverSeeAPartialFile) {
  // The two contents differ in both length and letter, so a cut or mixed read matches neither.
  const std::string small(1 << 20, 'a');
  const std::string large(4 << 20, 'b');
  store_.save("book", as_bytes(small));

  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    while (!done) {
      const auto blob = store_.load("book");
      const auto bytes = blob->view();
      EXPECT_TRUE(bytes == small || bytes == large) << "saw " << bytes.size() << " bytes";
      ++reads;
    }
  });
  // Even rounds write the large text and odd ones the small. The wait below then lets the reader
  // finish at least four loads, so the test cannot pass without having read anything.
  for (int i = 0; i < 16; ++i) store_.save("book", as_bytes(i % 2 ? small : large));
  while (reads < 4) std::this_thread::yield();
  done = true;
  // The reader must have ended before the folder is listed and the locals it refers to go away.
  reader.join();
  EXPECT_EQ(testing::list_tree(books_dir()), (std::set<std::string>{"book"}));
}

}  // namespace
}  // namespace pelio::storage
