/*
 * Drives the storage commands as a caller would, by command name with JSON arguments, and checks
 * the JSON or the error that comes back. Each test gets its own temporary folder, context and
 * registry, so the database, books and printed files of one test are unseen by the next. Bytes
 * travel through the context's blob store: a test adds them, passes the blob id to a command, and
 * reads results back by the id it returns. Error messages are compared word for word where the
 * test pins which check or layer failed.
 */
#include "storage/storage_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "temp_folder.hpp"
#include "util/atomic_file.hpp"
#include "util/read_file.hpp"

namespace pelio::storage {
namespace {

using shell::Json;
using ::testing::ElementsAre;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Member order matters. The context is built from the folder's path and its callback writes to
// opened_, so both are declared before it. The constructor body registers the commands once all
// members exist, and destruction in reverse removes the folder last.
class StorageCommandsTest : public ::testing::Test {
 protected:
  StorageCommandsTest() { register_storage_commands(registry_, context_); }

  // Exceptions from the command pass straight through, which the throwing expectations below rely
  // on.
  Json call(std::string_view name, const Json& args = Json::object()) { return registry_.invoke(name, args); }

  // Returns the id under which the bytes are stored; commands are given that id, not the bytes.
  std::string blob(std::string bytes) { return context_.blobs.add(shell::make_memory_blob(std::move(bytes))); }

  testing::TempFolder folder_;
  std::vector<std::string> opened_;
  // The callback records the path instead of opening anything, so tests can check what would be
  // opened and in which order.
  shell::CoreContext context_{shell::AppPaths::under(folder_.path()), {},
                              [this](const std::string& path) { opened_.push_back(path); }};
  shell::CommandRegistry registry_;
};

TEST_F(StorageCommandsTest, LibraryCommandsOpenTheDatabaseOnFirstUse) {
  const auto db_file = folder_.path() / "config" / "pelio.db";
  // The commands are already registered at this point, so registration alone must not create the
  // file; the first call does.
  EXPECT_FALSE(std::filesystem::exists(db_file));
  EXPECT_EQ(call("lib_get_all"), Json::array());
  EXPECT_TRUE(std::filesystem::exists(db_file));

  // Page 0 is stored here but reads back as 1 below.
  call("lib_put", {{"record", {{"id", "a"}, {"name", "A.pdf"}, {"lastOpened", 1}, {"lastPage", 0}}}});
  call("lib_put", {{"record", {{"id", "b"}, {"name", "B.pdf"}, {"lastOpened", 2}}}});
  EXPECT_EQ(call("lib_get", {{"id", "a"}}).at("lastPage"), 1);
  EXPECT_TRUE(call("lib_get", {{"id", "zzz"}}).is_null());

  // The newest lastOpened comes first: b with 2, then a with 1.
  std::vector<std::string> order;
  for (const auto& record : call("lib_get_all")) order.push_back(record.at("id"));
  EXPECT_THAT(order, ElementsAre("b", "a"));

  EXPECT_EQ(call("lib_check"), 2);

  EXPECT_TRUE(call("lib_delete", {{"id", "a"}}).is_null());
  EXPECT_EQ(call("lib_get_all").size(), 1u);
  call("lib_clear");
  EXPECT_EQ(call("lib_get_all"), Json::array());
}

TEST_F(StorageCommandsTest, FindByContentHashPrefersTheMostRecentlyOpened) {
  call("lib_put", {{"record", {{"id", "old"}, {"name", "A.pdf"}, {"lastOpened", 1}, {"contentHash", "00ff"}}}});
  call("lib_put", {{"record", {{"id", "new"}, {"name", "B.pdf"}, {"lastOpened", 2}, {"contentHash", "00ff"}}}});
  // This record was opened last of all but has no hash, so it would win if the lookup went by
  // lastOpened alone.
  call("lib_put", {{"record", {{"id", "other"}, {"name", "C.pdf"}, {"lastOpened", 3}}}});
  EXPECT_EQ(call("lib_find_by_hash", {{"hash", "00ff"}}), "new");
  EXPECT_TRUE(call("lib_find_by_hash", {{"hash", "1234"}}).is_null());
}

TEST_F(StorageCommandsTest, DatabaseFailuresCarryTheDatabaseMessage) {
  // The record lacks a name, and SQLite's own message must reach the caller unchanged.
  EXPECT_THAT([&] { call("lib_put", {{"record", {{"id", "a"}}}}); },
              ThrowsMessage<shell::CommandError>(StrEq("NOT NULL constraint failed: library.name")));
  // Missing or mistyped arguments end in the same error type as database failures.
  EXPECT_THROW(call("lib_put", Json::object()), shell::CommandError);
  EXPECT_THROW(call("lib_get", {{"id", 5}}), shell::CommandError);
}

TEST_F(StorageCommandsTest, CorruptDatabaseFailsEveryCall) {
  // The bad file is put in place before the first call, because the database is opened only then.
  // Even lib_clear must fail rather than replace the file, and one failed open must not let a
  // later call succeed.
  util::write_file_atomically(folder_.path() / "config" / "pelio.db", std::string(4096, 'x'));
  for (const char* command : {"lib_get_all", "lib_check", "lib_clear"}) {
    EXPECT_THAT([&] { call(command); }, ThrowsMessage<shell::CommandError>(StrEq("file is not a database")));
  }
  EXPECT_THAT([&] { call("ft_get", {{"id", "x"}}); },
              ThrowsMessage<shell::CommandError>(StrEq("file is not a database")));
}

TEST_F(StorageCommandsTest, FullTextCommands) {
  EXPECT_TRUE(call("ft_get", {{"id", "moby"}}).is_null());
  call("ft_put", {{"id", "moby"}, {"text", "Call me Ishmael."}});
  EXPECT_EQ(call("ft_get", {{"id", "moby"}}), "Call me Ishmael.");
  // The first 7 characters are kept; the same number given as a string is refused, not converted.
  EXPECT_EQ(call("ft_get", {{"id", "moby"}, {"maxChars", 7}}), "Call me");
  EXPECT_THROW(call("ft_get", {{"id", "moby"}, {"maxChars", "7"}}), shell::CommandError);

  const Json hits = call("ft_search", {{"query", "ishmael"}});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].at("id"), "moby");
  EXPECT_EQ(hits[0].at("snippet"), "Call me Ishmael.");
  // "Call me " takes 8 characters, so the match starts at 8 and is 7 long. The query is in lower
  // case, so matching ignores case.
  EXPECT_EQ(hits[0].at("ranges"), Json::parse(R"([{"start": 8, "length": 7}])"));
  // A limit of 0 is valid and gives no hits, while a negative one is an error.
  EXPECT_EQ(call("ft_search", {{"query", "ishmael"}, {"limit", 0}}), Json::array());
  EXPECT_THROW(call("ft_search", {{"query", "x"}, {"limit", -1}}), shell::CommandError);

  call("ft_delete", {{"id", "moby"}});
  EXPECT_TRUE(call("ft_get", {{"id", "moby"}}).is_null());
  // Deleting must also take the text out of the search index, not just out of ft_get.
  EXPECT_EQ(call("ft_search", {{"query", "ishmael"}}), Json::array());
}

TEST_F(StorageCommandsTest, SentenceSearchPlacesHitsOnTheirPagesWhereTheBookHasThem) {
  const std::string text = "The first page says nothing of interest. The second page tells of Galatz at last.";
  const size_t second_page = text.find("The second");
  // This page break parts the sentence from its match: the match's page counts.
  call("ft_put", {{"id", "paged"}, {"text", text}, {"pageOffsets", {0, text.find("of Galatz")}}});
  call("ft_put", {{"id", "flat"}, {"text", text}});
  // This book is passed in with the call and never stored, yet it must be searched with the two
  // stored ones.
  const Json current = {{"id", "current"}, {"text", text}, {"pageOffsets", {0, second_page}}};
  const Json books = call("ft_sentence_search", {{"query", "galatz"}, {"ids", {"paged", "flat"}}, {"current", current}});
  ASSERT_EQ(books.size(), 3u);
  // Books are looked up by id, so their order in the result is left open. Pages count from 1, and
  // a book stored without page offsets gives null.
  for (const auto& [id, page] : std::vector<std::pair<std::string, Json>>{{"current", 2}, {"paged", 2}, {"flat", nullptr}}) {
    const auto book = std::ranges::find_if(books, [&id = id](const Json& b) { return b.at("id") == id; });
    ASSERT_NE(book, books.end()) << id;
    EXPECT_EQ(book->at("hits").at(0).at("page"), page) << id;
  }

  // The bad values are, in turn, offsets that go down, a negative offset, an offset given as a
  // string, and a string in place of the array.
  for (const Json& bad : {Json{5, 3}, Json{-1}, Json{"0"}, Json("0,5")}) {
    EXPECT_THROW(call("ft_put", {{"id", "paged"}, {"text", text}, {"pageOffsets", bad}}), shell::CommandError) << bad;
  }
}

TEST_F(StorageCommandsTest, ContentHashOfABlob) {
  EXPECT_EQ(call("content_hash", {{"blobId", blob("abc")}}), "bbb59da3af939f7a");
  // An empty blob has no hash and gives null, whereas an unknown blob id is an error.
  EXPECT_TRUE(call("content_hash", {{"blobId", blob("")}}).is_null());
  EXPECT_THAT([&] { call("content_hash", {{"blobId", "nope"}}); },
              ThrowsMessage<shell::CommandError>(StrEq("Unknown blob: nope")));
}

TEST_F(StorageCommandsTest, BookCommandsPassBytesByBlob) {
  EXPECT_EQ(call("book_exists", {{"id", "b1"}}), false);
  EXPECT_TRUE(call("book_save", {{"id", "b1"}, {"blobId", blob("%PDF book")}}).is_null());
  EXPECT_EQ(call("book_exists", {{"id", "b1"}}), true);

  const Json loaded = call("book_load", {{"id", "b1"}});
  // "%PDF book" is 9 bytes long.
  EXPECT_EQ(loaded.at("size"), 9);
  EXPECT_EQ(context_.blobs.get(loaded.at("blobId"))->view(), "%PDF book");

  call("book_delete", {{"id", "b1"}});
  EXPECT_EQ(call("book_exists", {{"id", "b1"}}), false);
  // With the file gone, the message is the system's own text for a missing file.
  EXPECT_THAT([&] { call("book_load", {{"id", "b1"}}); },
              ThrowsMessage<shell::CommandError>(StrEq("No such file or directory")));
}

TEST_F(StorageCommandsTest, BookIdIsCheckedBeforeAnythingElse) {
  // Both arguments are bad here, so the message shows that the id is checked before the blob is
  // looked up.
  EXPECT_THAT([&] { call("book_save", {{"id", ".."}, {"blobId", "missing"}}); },
              ThrowsMessage<shell::CommandError>(StrEq("Invalid book id")));
  EXPECT_THAT([&] { call("book_delete", {{"id", "a/b"}}); },
              ThrowsMessage<shell::CommandError>(StrEq("Invalid book id")));
  EXPECT_THAT([&] { call("print_open_stored", {{"id", "../x"}, {"name", "X"}}); },
              ThrowsMessage<shell::CommandError>(StrEq("Invalid book id")));
  // The refused calls must leave no trace: not even the data folder is created, and nothing is
  // opened.
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "data"));
  EXPECT_TRUE(opened_.empty());
}

TEST_F(StorageCommandsTest, BookExistsNeverFails) {
  // Ids that other commands refuse, a number as id, and arguments that are no object at all answer
  // false instead of throwing.
  for (const Json& args : {Json{{"id", ".."}}, Json{{"id", ""}}, Json{{"id", 3}}, Json::object(), Json(nullptr),
                           Json::array()}) {
    EXPECT_EQ(call("book_exists", args), false) << args.dump();
  }
}

TEST_F(StorageCommandsTest, PrintCommandsWriteNamedFileAndOpenIt) {
  call("print_open", {{"name", "Ch. 1: Start"}, {"blobId", blob("%PDF report")}});
  // The dot and the colon each become an underscore, spaces stay, and the extension is added after
  // that.
  const auto report = folder_.path() / "tmp" / "Pelio" / "Ch_ 1_ Start.pdf";
  EXPECT_EQ(util::read_file(report), "%PDF report");

  call("book_save", {{"id", "stored"}, {"blobId", blob("%PDF stored")}});
  call("print_open_stored", {{"id", "stored"}, {"name", "???"}});
  const auto stored = folder_.path() / "tmp" / "Pelio" / "___.pdf";
  EXPECT_EQ(util::read_file(stored), "%PDF stored");
  EXPECT_THAT(opened_, ElementsAre(report.string(), stored.string()));

  EXPECT_THAT([&] { call("print_open_stored", {{"id", "gone"}, {"name", "Gone"}}); },
              ThrowsMessage<shell::CommandError>(StrEq("No such file or directory")));
  // The failed call must not reach the opener, so the count stays at the two earlier files.
  EXPECT_EQ(opened_.size(), 2u);
}

}  // namespace
}  // namespace pelio::storage
