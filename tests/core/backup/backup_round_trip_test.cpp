/*
 * Runs exports and merges against real databases in temporary folders. The round trip fills one
 * library, exports it, applies the text to an empty one and compares records, texts and page
 * parts, then exports again and compares the documents. The merge tests apply a backup to a
 * library that already holds data and check which side wins for each kind of field. Records and
 * texts are written to the database by apply_backup, while highlights, tags and settings come back
 * in page_parts for the caller to apply.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup_fixture.hpp"
#include "storage/book_file_store.hpp"

namespace pelio::backup {
namespace {

using ::testing::ElementsAre;
using testing::backup_text;
using testing::cover;
using testing::Library;

// The settings map of a reader with every kind of list and setting.
Json full_settings() {
  // The second highlight leaves out note, tags and time, so the comparison after the import would
  // also show a field that had been filled in on the way.
  const Json highlights = Json::array({
      {{"id", 1700000000001}, {"bookKey", "book-a"}, {"text", "It was the best of times"}, {"color", "rose"},
       {"page", 3}, {"note", "opening"}, {"tags", {"theme", "irony"}}, {"ts", "2025-01-01T00:00:00.000Z"}},
      {{"id", 1700000000002}, {"bookKey", "book-b"}, {"text", "Call me Ishmael"}, {"color", "teal"}, {"page", 1}},
  });
  const Json bookmarks = Json::array({{{"id", 1700000000003}, {"bookKey", "book-a"}, {"label", "Chapter 2"}, {"page", 7}, {"fileType", "epub"}}});
  // Every value is a string, with lists and maps held as JSON text, so the writer has to parse
  // them before it can place them in the document. The open tabs have no field there and do not
  // come back.
  return {
      {"pelio_highlights", highlights.dump()},
      {"pelio_bookmarks", bookmarks.dump()},
      {"pelio_hl_labels", R"({"rose":"Doubt"})"},
      {"pelio_all_tags", R"(["theme","irony"])"},
      {"pelio_reading_list", R"([{"source":"gutenberg","id":"1342","title":"Pride and Prejudice"}])"},
      {"pelio_folders", R"(["Classics","Sea"])"},
      {"pelio_subjects", R"(["Fiction","Whales"])"},
      {"pelio_theme", "sepia"},
      {"pelio_font_size", "19"},
      {"pelio_line_height", "1.9"},
      {"pelio_max_width", "720"},
      {"pelio_font_family", "Georgia"},
      {"pelio_hl_style", "box"},
      {"pelio_cover_mode", "real"},
      {"pelio_reading_strip", "off"},
      {"pelio_tts_voice", "English (Great Britain)"},
      {"pelio_default_storage", "locate"},
      {"pelio_open_tabs", "[]"},
  };
}

void fill_library(Library& library) {
  // Carries an author and a custom cover, which a backup leaves out, next to nearly all the fields
  // it does carry.
  library.records.put({{"id", "book-a"}, {"name", "tale.epub"}, {"title", "A Tale of Two Cities"}, {"author", "Dickens"},
                       {"fileType", "epub"}, {"size", 1200}, {"addedAt", 100}, {"lastOpened", 300}, {"lastPage", 12},
                       {"totalPages", 40}, {"wordCount", 135000}, {"cover", cover('A')}, {"folder", "Classics"},
                       {"subjects", {"Fiction"}}, {"contentHash", "abc123"}, {"readStatus", "reading"},
                       {"customCover", cover('C')}});
  // Lacks a folder, content hash, page count and read status, so absent values make the trip too.
  // It starts with needsReopen set, unlike book-a.
  library.records.put({{"id", "book-b"}, {"name", "moby.txt"}, {"title", "Moby Dick"}, {"fileType", "txt"},
                       {"size", 900}, {"addedAt", 50}, {"lastOpened", 200}, {"lastPage", 1}, {"cover", cover('B')},
                       {"subjects", {"Fiction", "Whales"}}, {"needsReopen", true}});
  library.texts.put("book-a", "It was the best of times, it was the worst of times.");
  library.texts.put("book-b", "Call me Ishmael. Ünïcödé and 😀 survive.");
}

TEST(BackupRoundTrip, AWholeLibraryComesBackIdenticalInAnEmptyLibrary) {
  Library source;
  fill_library(source);
  const std::string text = backup_text(source, full_settings());

  // The document is written field by field in the format's order.
  const auto document = OrderedJson::parse(text);
  std::vector<std::string> fields;
  // OrderedJson keeps the keys as they stand in the text, so the names collected here are in the
  // order the writer used.
  for (const auto& [key, value] : document.items()) fields.push_back(key);
  EXPECT_THAT(fields, ElementsAre("_pelio", "version", "exportedAt", "appVersion", "books", "highlights", "bookmarks",
                                  "hlLabels", "allTags", "readingList", "settings", "folders", "bookFolders",
                                  "subjects", "fullTexts"));
  std::vector<std::string> book_fields;
  for (const auto& [key, value] : document["books"][0].items()) book_fields.push_back(key);
  EXPECT_THAT(book_fields, ElementsAre("id", "name", "title", "contentHash", "folder", "subjects", "fileType", "size",
                                       "addedAt", "lastOpened", "lastPage", "totalPages", "wordCount", "needsReopen",
                                       "cover", "readStatus"));
  EXPECT_EQ(document["exportedAt"], "2025-01-01T00:00:00.123Z");
  EXPECT_EQ(document["settings"]["fontSize"], "19");
  // Printing the parsed document again must give the same bytes, which also fixes the escaping and
  // the single newline at the end.
  EXPECT_EQ(document.dump(2) + "\n", text) << "two-space indentation throughout";
  // Both stay behind in the library, which is why the comparison of records further down leaves
  // them out.
  EXPECT_FALSE(document["books"][0].contains("customCover"));
  EXPECT_FALSE(document["books"][0].contains("author"));

  Library target;
  const AppliedBackup applied = apply_backup(target.stores(), text);
  EXPECT_EQ(applied.counts.books_added, 2u);
  EXPECT_EQ(applied.counts.full_texts, 2u);
  // This is the format version read from the document, not a count.
  EXPECT_EQ(applied.version, 3);

  for (const std::string id : {"book-a", "book-b"}) {
    const Json before = source.records.get(id);
    const Json after = target.records.get(id);
    // The fields are compared by name because the records may differ in those a backup does not
    // carry and in needsReopen. A field book-b lacks must read the same on both sides.
    for (const auto field : {"name", "title", "contentHash", "folder", "subjects", "fileType", "size", "addedAt",
                             "lastOpened", "lastPage", "totalPages", "wordCount", "cover", "readStatus"}) {
      EXPECT_EQ(after[field], before[field]) << id << "." << field;
    }
    EXPECT_TRUE(after["needsReopen"].get<bool>()) << "restored without bytes, so it must be reopened";
    EXPECT_EQ(target.texts.get(id), source.texts.get(id));
  }

  // The page's parts come back as the page stored them.
  const Json settings = full_settings();
  // The stores passed in cover the database and the books folder but not the settings map, so
  // these parts are returned instead of written.
  const Json& parts = applied.page_parts;
  EXPECT_EQ(parts["highlights"], Json::parse(settings["pelio_highlights"].get<std::string>()));
  EXPECT_EQ(parts["bookmarks"], Json::parse(settings["pelio_bookmarks"].get<std::string>()));
  EXPECT_EQ(parts["hlLabels"], Json::parse(R"({"rose":"Doubt"})"));
  EXPECT_EQ(parts["allTags"], Json::parse(R"(["theme","irony"])"));
  EXPECT_EQ(parts["readingList"], Json::parse(settings["pelio_reading_list"].get<std::string>()));
  EXPECT_EQ(parts["folders"], Json::parse(R"(["Classics","Sea"])"));
  EXPECT_EQ(parts["subjects"], Json::parse(R"(["Fiction","Whales"])"));
  const Json expected_settings = Json::parse(R"json({"defaultStorage":"locate","coverMode":"real","readingStrip":"off",
      "theme":"sepia","fontSize":"19","fontFamily":"Georgia","lineHeight":"1.9","maxWidth":"720",
      "ttsVoice":"English (Great Britain)","hlStyle":"box"})json");
  // The whole object is compared, so an extra key would fail as well. Sizes are still text here:
  // "19", not 19.
  EXPECT_EQ(parts["settings"], expected_settings);

  // Exported again, the restored library gives the same books and texts.
  auto again = Json::parse(backup_text(target, full_settings()));
  // The flag is levelled on both sides, since it depends on whether the book's bytes are at hand:
  // the target has none, so both of its books are marked, while in the source book-b alone was.
  for (auto& book : again["books"]) book["needsReopen"] = false;
  auto original = Json::parse(text);
  for (auto& book : original["books"]) book["needsReopen"] = false;
  // Even exportedAt takes part in this comparison, because both exports use the fixture's fixed
  // time. The page parts match because the same settings map is passed in twice; what the target
  // library itself supplies is its books and texts.
  EXPECT_EQ(again, original);
}

TEST(BackupRoundTrip, AnEmptyLibraryExportsAValidDocumentOfEmptyParts) {
  Library empty;
  const auto document = Json::parse(backup_text(empty));
  EXPECT_EQ(document["_pelio"], true);
  EXPECT_EQ(document["version"], 3);
  EXPECT_EQ(document["appVersion"], "Pelio Reader");
  // An empty part is written as an empty list or object, not left out, so a reader of the document
  // finds every field.
  for (const auto* list : {"books", "highlights", "bookmarks", "allTags", "readingList", "folders", "subjects"}) {
    EXPECT_EQ(document[list], Json::array()) << list;
  }
  for (const auto* object : {"hlLabels", "bookFolders", "fullTexts"}) EXPECT_EQ(document[object], Json::object()) << object;
  // With nothing stored, cover mode, reading strip, theme and highlight style are written with
  // their defaults. The other six are null, which keeps "not set" apart from a chosen value.
  const Json defaults = Json::parse(R"({"defaultStorage":null,"coverMode":"art","readingStrip":"on",
      "theme":"light","fontSize":null,"fontFamily":null,"lineHeight":null,"maxWidth":null,"ttsVoice":null,"hlStyle":"fill"})");
  EXPECT_EQ(document["settings"], defaults);
}

TEST(BackupMerge, ImportingTheSameFileTwiceAddsNothingTheSecondTime) {
  Library source;
  fill_library(source);
  const std::string text = backup_text(source, full_settings());
  Library target;
  EXPECT_EQ(apply_backup(target.stores(), text).counts.books_added, 2u);
  const auto second = apply_backup(target.stores(), text);
  // Books are matched by id, so the same two entries now count as updates and the number of
  // records stays at two.
  EXPECT_EQ(second.counts.books_added, 0u);
  EXPECT_EQ(second.counts.books_updated, 2u);
  EXPECT_EQ(second.counts.full_texts, 0u) << "equal texts are not written and indexed again";
  EXPECT_EQ(target.records.count(), 2);
  // One hit shows that the second import left no second index entry for the same text.
  EXPECT_EQ(target.texts.search("Ishmael").size(), 1u);
  // A changed text does replace the stored one.
  target.texts.put("book-b", "Another text entirely.");
  // Just one text is counted: book-a's is still equal to the one in the backup, and book-b's has
  // been changed.
  EXPECT_EQ(apply_backup(target.stores(), text).counts.full_texts, 1u);
  EXPECT_EQ(target.texts.get("book-b"), source.texts.get("book-b"));
  // The search index has to follow the replaced text, or the old words would still find the book.
  EXPECT_TRUE(target.texts.search("entirely").empty());
}

TEST(BackupMerge, ABackupCarriesTheStartOfALongTextAndNeverCutsAStoredWholeTextShort) {
  Library source;
  source.records.put({{"id", "long"}, {"name", "long.txt"}, {"lastOpened", 1}});
  // A character of two units straddles the cap: it is left out whole.
  const std::string start(kMaxFullTextUnits - 1, 'a');
  // The text is 499,999 units, then an emoji of two, then over 100,000 more, so the cap falls
  // inside the emoji. Its last sentence lies far beyond the part a backup can carry.
  const std::string whole = start + "\U0001F600" + std::string(100'000, 'b') + " The end is in Galatz.";
  // The last argument holds the offsets where pages start. The second page starts at 300,000.
  source.texts.put("long", whole, std::nullopt, {0, 300'000});
  const std::string text = backup_text(source);
  EXPECT_EQ(Json::parse(text)["fullTexts"]["long"], start);

  // Searches for words at the very end of the whole text, so offsets come back just while that end
  // is still stored and indexed. No hit gives an empty list.
  const auto pages_of = [](Library& library) {
    const auto books = library.texts.sentence_search("end is in", {"long"}, 1);
    return books.empty() ? std::vector<size_t>{} : books[0].page_offsets;
  };
  // The imported text is a prefix of the stored one, which counts as nothing new. Replacing it
  // would lose the last 100,000 characters and the page offsets.
  EXPECT_EQ(apply_backup(source.stores(), text).counts.full_texts, 0u) << "the start of the stored text";
  EXPECT_EQ(source.texts.get("long"), whole);
  EXPECT_EQ(pages_of(source), (std::vector<size_t>{0, 300'000}));

  Library target;
  // This text does not begin with the imported one, so it is replaced, and its offsets 0 and 10
  // would point into a text that is gone.
  target.texts.put("long", "An older, different text. The end is in Galatz.", std::nullopt, {0, 10});
  EXPECT_EQ(apply_backup(target.stores(), text).counts.full_texts, 1u);
  EXPECT_EQ(target.texts.get("long"), start);
  // Asks the table directly, because the search used above finds nothing in the new text and could
  // not tell dropped offsets from kept ones. A missing row gives false and fails the check.
  const bool pages_dropped = target.database.with_connection([](storage::Connection& db) {
    auto query = db.prepare("SELECT page_offsets IS NULL FROM full_texts WHERE id = 'long'");
    return query.step() && query.column_int(0) == 1;
  });
  EXPECT_TRUE(pages_dropped) << "pages of the replaced text are dropped";
}

TEST(BackupMerge, AnOlderBackupSetsPositionAndStatusBackAndKeepsWhatItDoesNotCarry) {
  Library library;
  fill_library(library);
  // Taken while book-b stands on page 1 with no read status; the changes below are made after it.
  const std::string older = backup_text(library);
  // Read on since the backup, the file stored, a new custom cover chosen.
  Json record = library.records.get("book-b");
  record["lastPage"] = 90;
  record["lastLocation"] = "epubcfi(/6/180!/4/2/1:0)";
  record["readStatus"] = "read";
  record["customCover"] = cover('Z');
  record["gutId"] = 2701;
  library.records.put(record);
  std::byte byte{42};
  // A single byte is enough: what counts for the import is that a file is stored under this id.
  storage::BookFileStore(library.folder.path() / "books").save("book-b", std::span(&byte, 1));

  apply_backup(library.stores(), older);
  const Json after = library.records.get("book-b");
  EXPECT_EQ(after["lastPage"], 1);
  EXPECT_TRUE(after["lastLocation"].is_null()) << "the place inside page 90 is not a place inside page 1";
  // The book had no status when the backup was made, and that absence is restored too instead of
  // leaving "read" in place.
  EXPECT_TRUE(after["readStatus"].is_null());
  // The backup has no field for the custom cover or gutId, so the merge must build on the stored
  // record; writing a fresh one from the entry would lose both.
  EXPECT_EQ(after["customCover"], cover('Z'));
  EXPECT_EQ(after["gutId"], 2701);
  // The backup's own entry says true for this book, so the flag is worked out from the stored
  // files and not copied.
  EXPECT_FALSE(after["needsReopen"].get<bool>()) << "its bytes are stored, so it opens without the picker";

  // A cover refused as no picture does not erase the one the book has.
  apply_backup(library.stores(), R"({"_pelio": true, "books": [{"id": "book-b", "name": "moby.txt", "cover": "javascript:x"}]})");
  // A refused cover reaches the merge as null, which here means "nothing to say", unlike the null
  // read status above.
  EXPECT_EQ(library.records.get("book-b")["cover"], cover('B'));
}

TEST(BackupMerge, BookFoldersGiveAFolderOnlyToBooksWithoutOne) {
  Library library;
  library.records.put({{"id", "filed"}, {"name", "a.txt"}, {"folder", "Mine"}});
  library.records.put({{"id", "loose"}, {"name", "b.txt"}});
  // There is no books list, so the folders can act just on records the library already has. An
  // unknown id must not create a record.
  const std::string text = R"({"_pelio": true, "version": 3,
      "bookFolders": {"filed": "Theirs", "loose": "Theirs", "absent": "Theirs", "../x": "Theirs"}})";
  const auto applied = apply_backup(library.stores(), text);
  EXPECT_EQ(library.records.get("filed")["folder"], "Mine");
  EXPECT_EQ(library.records.get("loose")["folder"], "Theirs");
  EXPECT_TRUE(library.records.get("absent").is_null());
  // Counts folders actually given: one out of four, as "filed" keeps its own, "absent" has no
  // record and "../x" is no valid id.
  EXPECT_EQ(applied.counts.folders_set, 1u);
}

TEST(BackupMerge, AFailureDuringTheMergeLeavesTheLibraryAsItWas) {
  Library library;
  library.records.put({{"id", "kept"}, {"name", "kept.txt"}, {"lastPage", 5}});
  library.texts.put("kept", "old text");
  // The trigger makes the insert of the last listed book fail. In SQLite, ABORT undoes the failing
  // statement but leaves the transaction open, so undoing the earlier books is up to the merge.
  library.database.with_connection([](storage::Connection& db) {
    db.execute("CREATE TRIGGER refuse_last AFTER INSERT ON library WHEN new.id = 'zz-last' "
               "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END;");
  });
  const std::string text = R"({"_pelio": true, "version": 3, "books": [
      {"id": "kept", "name": "kept.txt", "lastPage": 9}, {"id": "new-one", "name": "n.txt"}, {"id": "zz-last", "name": "z.txt"}],
      "fullTexts": {"kept": "new text"}})";
  EXPECT_THROW(apply_backup(library.stores(), text), storage::SqliteError);
  // The count would be 2 if "new-one" had stayed, and the last page below would be 9 if the update
  // of "kept" had.
  EXPECT_EQ(library.records.count(), 1);
  EXPECT_EQ(library.records.get("kept")["lastPage"], 5);
  EXPECT_EQ(library.texts.get("kept"), "old text");
}

}  // namespace
}  // namespace pelio::backup
