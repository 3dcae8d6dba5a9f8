/*
 * Feeds hand-made documents to read_backup and pins down what comes out. Faults of the whole file
 * (bad JSON, no true marker, too much size or depth) throw a BackupError with a set message.
 * Faults inside a valid file do not: a bad entry is dropped, and a bad field falls back to null or
 * a default. Most cases start from a minimal accepted document and change one field, so a failure
 * points to that field.
 */
#include "backup/backup_reader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup/json_limits.hpp"
#include "util/utf.hpp"

namespace pelio::backup {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

BackupFile read(const Json& document) { return read_backup(document.dump()); }

// Starts from a document the reader accepts, with marker and version in place, so that the outcome
// depends on the one field set here.
Json with(std::string_view field, Json value) {
  Json document = {{"_pelio", true}, {"version", 3}};
  document[std::string(field)] = std::move(value);
  return document;
}

TEST(BackupReader, RefusesFilesWithoutATrueMarkerOrThatAreNotJson) {
  // These all parse as JSON, so what is refused is the marker: it must be the boolean true in a
  // top-level object. The text "true" and the number 1 do not count.
  for (const std::string text : {R"({"version": 3, "books": []})", R"({"_pelio": false})", R"({"_pelio": "true"})",
                                 R"({"_pelio": 1})", R"([true])", R"("_pelio")"}) {
    EXPECT_THAT([&] { read_backup(text); }, ThrowsMessage<BackupError>("Not a valid .pelio file")) << text;
  }
  for (const std::string text : {"", "{", R"({"_pelio": true,})", "\xff\xfe{}"}) {
    EXPECT_THAT([&] { read_backup(text); }, ThrowsMessage<BackupError>("The file is not valid JSON")) << text;
  }
}

TEST(BackupReader, RefusesOversizedAndDeeplyNestedFilesBeforeParsing) {
  // The brackets balance, so this is well-formed JSON with no marker. Getting the nesting message
  // rather than the marker message shows that depth is checked first.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_THAT([&] { read_backup(deep); }, ThrowsMessage<BackupError>(HasSubstr("nested too deeply")));
  // A true marker buys no extra depth: 70 arrays inside the list inside the object make 72 levels.
  const std::string deep_objects = R"({"_pelio": true, "highlights": [)" + std::string(70, '[') + std::string(70, ']') + "]}";
  EXPECT_THROW(read_backup(deep_objects), BackupError);
  // Brackets inside text are not nesting.
  const Json brackets = with("allTags", {std::string(1000, '[') + "\\\"{"});
  // The text also holds a backslash and a quote before its brace. A depth scan that misread those
  // escapes would think the text had ended and count what follows as nesting.
  EXPECT_EQ(read(brackets).page_parts["allTags"].size(), 1u);

  // The check takes a bare size, so one gibibyte can be tested without allocating it.
  EXPECT_THAT([] { check_backup_size(size_t{1} << 30); }, ThrowsMessage<BackupError>(HasSubstr("too large")));
  // The second argument is the size limit in bytes, and it is inclusive: 2000 bytes fail against
  // 1000, exactly 1000 pass. Blank text is no JSON document, so passing also shows that this check
  // does not parse.
  EXPECT_THROW(check_json_limits(std::string(2000, ' '), 1000), BackupError);
  EXPECT_NO_THROW(check_json_limits(std::string(1000, ' '), 1000));
}

TEST(BackupReader, BookEntriesWithBadIdsAreSkippedAndCounted) {
  // The id with a NUL needs its explicit length of 6; without it the string would end at "nul" and
  // be an ordinary id.
  const Json books = Json::array({
      {{"id", "good-1"}, {"name", "a.txt"}},
      {{"id", ""}, {"name", "empty"}},
      {{"id", ".."}, {"name", "parent"}},
      {{"id", "../../etc/passwd"}, {"name", "escape"}},
      {{"id", "a\\b"}, {"name", "backslash"}},
      {{"id", std::string("nul\0id", 6)}, {"name", "nul"}},
      {{"id", std::string(600, 'x')}, {"name", "long"}},
      {{"id", 42}, {"name", "number"}},
      {{"name", "no id"}},
      "not an object",
      {{"id", "good-1"}, {"name", "repeated"}},
      {{"id", "good-2"}},
  });
  const BackupFile backup = read(with("books", books));
  ASSERT_EQ(backup.books.size(), 2u);
  EXPECT_EQ(backup.books[0]["id"], "good-1");
  EXPECT_EQ(backup.books[1]["name"], "good-2") << "a record needs a name; the id stands in";
  // Twelve entries went in and two were kept. Nine of the others have a bad id or shape, and the
  // tenth repeats good-1: the first entry with an id wins.
  EXPECT_EQ(backup.skipped_books, 10u);
}

TEST(BackupReader, BookFieldsAreTypedAndCoversMustBeImages) {
  const Json entry = {{"id", "b"}, {"name", "b.pdf"}, {"title", 7}, {"size", -5}, {"lastPage", 1e300},
                      {"totalPages", "12"}, {"wordCount", 12.7}, {"needsReopen", "yes"},
                      {"subjects", {"History", 3, "", "History", "Maps"}}, {"readStatus", "finished"},
                      {"fileType", "<script>"}, {"contentHash", "ab cd"}};
  const Json book = read(with("books", {entry})).books.at(0);
  EXPECT_TRUE(book["title"].is_null());
  // Numbers fall back per field: a negative size becomes 0, a last page too big for an integer
  // becomes page 1, and a page count given as text becomes 0.
  EXPECT_EQ(book["size"], 0);
  EXPECT_EQ(book["lastPage"], 1);
  EXPECT_EQ(book["totalPages"], 0);
  // A fraction is no reason to refuse a number: 12.7 loses its decimals.
  EXPECT_EQ(book["wordCount"], 12);
  EXPECT_EQ(book["needsReopen"], false);
  // The number, the empty text and the second "History" go, and the order of the rest stays.
  EXPECT_THAT(book["subjects"], ElementsAre("History", "Maps"));
  EXPECT_TRUE(book["readStatus"].is_null());
  EXPECT_TRUE(book["fileType"].is_null());
  EXPECT_TRUE(book["contentHash"].is_null());

  struct Case {
    std::string cover;
    bool kept;
  };
  // A cover needs an accepted image type and a non-empty base64 payload. SVG is refused although
  // it is an image, and the payload with quotes and angle brackets fails despite its good prefix.
  // The five characters of "UklGR" pass, so the length need not be a multiple of four.
  for (const auto& [cover, kept] : std::vector<Case>{
           {"data:image/jpeg;base64,/9j/4AAQSkZJRg==", true},
           {"data:image/png;base64,iVBORw0KGgo=", true},
           {"data:image/webp;base64,UklGR", true},
           {"javascript:alert(1)", false},
           {"data:text/html;base64,PHNjcmlwdD4=", false},
           {"data:image/svg+xml;base64,PHN2Zz4=", false},
           {"https://example.com/cover.jpg", false},
           {"data:image/jpeg;base64,\"><img src=x onerror=alert(1)>", false},
           {"data:image/jpeg;base64,", false},
       }) {
    const Json got = read(with("books", {{{"id", "c"}, {"name", "c"}, {"cover", cover}}})).books.at(0)["cover"];
    EXPECT_EQ(got.is_string(), kept) << cover;
  }
}

TEST(BackupReader, SettingsAreKeptOnlyInRangeAndFromTheirSets) {
  struct Case {
    std::string field;
    Json value;
    Json expected;
  };
  // Numeric settings are kept as text, so the number 18 comes back as "18". The whole text must be
  // a finite number within the range of its field: "17px" fails as a whole instead of being read
  // as 17.
  const std::vector<Case> cases = {
      {"fontSize", "17", "17"},         {"fontSize", "400", nullptr},   {"fontSize", "NaN", nullptr},
      {"fontSize", "Infinity", nullptr}, {"fontSize", "17px", nullptr}, {"fontSize", 18, "18"},
      {"lineHeight", "1.7", "1.7"},     {"lineHeight", "9", nullptr},   {"maxWidth", "680", "680"},
      {"maxWidth", "-1", nullptr},      {"theme", "dark", "dark"},      {"theme", "neon", nullptr},
      {"hlStyle", "box", "box"},        {"hlStyle", "blink", nullptr},  {"fontFamily", "Georgia", "Georgia"},
      {"fontFamily", "x\"; } body { display:none", nullptr},            {"coverMode", "real", "real"},
      {"readingStrip", "maybe", nullptr}, {"defaultStorage", "cloud", nullptr}, {"ttsVoice", 5, nullptr},
  };
  for (const auto& [field, value, expected] : cases) {
    const Json parts = read(with("settings", {{field, value}})).page_parts;
    // A refused value is null under its own key, so the key can be looked up either way.
    EXPECT_EQ(parts["settings"][field], expected) << field << " = " << value.dump();
  }
  // Settings that are no object are read like an empty one: the keys are still there, holding
  // null.
  EXPECT_EQ(read(with("settings", "dark")).page_parts["settings"]["theme"], nullptr);
}

TEST(BackupReader, LabelsListsAndTextsAreChecked) {
  // One label survives: rose has a value that is not text, and the reader does not take green or
  // __proto__ as label keys.
  Json document = with("hlLabels", {{"yellow", "Main"}, {"green", "Other"}, {"rose", 5}, {"__proto__", "x"}});
  document["allTags"] = {"a", 1, "", "a", "b"};
  // A highlight needs an id, which may be a number or text. It does not need a text, so the entry
  // with just a note is kept.
  document["highlights"] = {{{"id", 1}, {"text", "t"}}, {{"text", "no id"}}, "x", {{"id", "s"}, {"note", "n"}}};
  document["readingList"] = {{{"source", "arxiv"}, {"id", "1"}}, {{"id", "no source"}}};
  // Text ids follow the same path rules as book ids, and a value that is not text is dropped.
  document["fullTexts"] = {{"ok", "text"}, {"../bad", "text"}, {"num", 5}};
  const BackupFile backup = read(document);
  EXPECT_EQ(backup.page_parts["hlLabels"], Json({{"yellow", "Main"}}));
  EXPECT_THAT(backup.page_parts["allTags"], ElementsAre("a", "b"));
  EXPECT_EQ(backup.page_parts["highlights"].size(), 2u);
  EXPECT_EQ(backup.page_parts["readingList"].size(), 1u);
  ASSERT_EQ(backup.full_texts.size(), 1u);
  EXPECT_EQ(backup.full_texts[0].first, "ok");
}

TEST(BackupReader, FullTextsAreCutAtHalfAMillionCharactersWithoutSplittingOne) {
  std::string text(kMaxFullTextUnits - 1, 'a');
  text += "😀tail";  // the emoji would be units 499,999 and 500,000
  const BackupFile backup = read(with("fullTexts", {{"book", text}}));
  const std::string& kept = backup.full_texts.at(0).second;
  // A cut exactly at the cap would keep half of the emoji's surrogate pair, so the kept text ends
  // one unit below the cap.
  EXPECT_EQ(util::utf16_length(kept), kMaxFullTextUnits - 1);
  EXPECT_EQ(kept, std::string(kMaxFullTextUnits - 1, 'a'));
}

}  // namespace
}  // namespace pelio::backup
