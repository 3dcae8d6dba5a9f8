/*
 * Calls the library commands by name, with JSON in and JSON out, and checks covers, listing and
 * view against records stored through `lib_put`. A fixture supplies a temporary folder, a context
 * and a registry holding both the storage and the library commands, since the library reads what
 * the storage commands write. Covers are reached in two ways: `cover_make` creates one from a
 * blob, and the resource route serves the one kept in a record.
 */
#include "library/library_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "cover_test_images.hpp"
#include "library/cover_image.hpp"
#include "library/data_url.hpp"
#include "pdf_fixture.hpp"
#include "storage/storage_commands.hpp"
#include "temp_folder.hpp"

namespace pelio::library {
namespace {

using shell::Json;

// GoogleTest builds a new fixture for each test, so records stored by one test are not seen by the
// next.
class LibraryCommands : public ::testing::Test {
 protected:
  LibraryCommands()
      : context(shell::AppPaths{home.path() / "data", home.path() / "config", home.path() / "books",
                                home.path() / "print"}) {
    // The folders are made before the commands are registered, so they exist by the time a command
    // can run.
    context.paths.create_all();
    storage::register_storage_commands(registry, context);
    register_library_commands(registry, context);
  }

  // The bytes travel as a blob id, not inside the JSON. The answer is an object with `dataUrl`, or
  // null when an image cannot be decoded.
  Json make_cover(const std::string& bytes, const std::string& kind) {
    const auto blob = context.blobs.add(shell::make_memory_blob(bytes));
    return registry.invoke("cover_make", {{"blobId", blob}, {"kind", kind}});
  }

  // The listing's table turned back into one object per record.
  Json listing() {
    // Column names are sent once and rows hold bare values in the same order: columns `id`, `name`
    // with the row `a`, `a.pdf` become one object with those two fields. A row shorter than the
    // columns makes `at` throw.
    const Json table = registry.invoke("library_list", Json::object());
    Json records = Json::array();
    for (const auto& row : table.at("rows")) {
      Json record = Json::object();
      for (size_t i = 0; i < table.at("columns").size(); ++i) record[table["columns"][i].get<std::string>()] = row.at(i);
      records.push_back(record);
    }
    return records;
  }

  // The cover is stored as given, be it a data URL, other text or null. The title starts with
  // markup so that a test can see whether it comes back untouched.
  void put(const std::string& id, const Json& cover) {
    registry.invoke("lib_put", {{"record", {{"id", id}, {"name", id + ".pdf"}, {"title", "<b>" + id}, {"cover", cover}}}});
  }

  // Gives one status for both ways a request can fail: no matching route is 404, and a handler
  // that throws supplies its own. The two output strings are written only when the answer is 200.
  int status_of(const std::string& path, std::string* mime = nullptr, std::string* body = nullptr) {
    const auto route = context.resources.match(path);
    if (!route) return 404;
    try {
      const auto resource = route->first(route->second, "");
      if (mime) *mime = resource.mime_type;
      if (body) *body = std::string(resource.body->view());
      return 200;
    } catch (const shell::ResourceError& error) {
      return error.status;
    }
  }

  // Members are built in this order and destroyed in reverse. The context takes its paths from
  // `home`, so the folder must come first and outlive both the context and the registry.
  storage::testing::TempFolder home;
  shell::CoreContext context;
  shell::CommandRegistry registry;
};

TEST_F(LibraryCommands, PdfCoverIsA200By280JpegOfTheFirstPage) {
  pdf::testing::PdfRecipe recipe = pdf::testing::numbered_pages(3);
  // One portrait and one landscape page. Only the first page is resized, and the cover keeps the
  // same frame for both.
  for (const auto& [width, height] : {std::pair{612.f, 792.f}, std::pair{842.f, 595.f}}) {
    recipe.pages[0].width = width;
    recipe.pages[0].height = height;
    const Json result = make_cover(pdf::testing::make_pdf(recipe), "pdf");
    const auto image = decode_image_data_url(result.at("dataUrl").get<std::string>());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mime_type, "image/jpeg");
    const auto size = jpeg_size(image->bytes);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 200);
    EXPECT_EQ(size->height, 280);
    // A white letter page with black text: mostly light, not blank black.
    const auto picture = decode_image(image->bytes);
    ASSERT_TRUE(picture);
    EXPECT_GT(testing::centre(*picture).r, 128);
  }
}

// There are two ways to fail. Documents that cannot be opened and unknown kinds throw, while an
// image that cannot be decoded gives null.
TEST_F(LibraryCommands, CoverMakingFailsOrAnswersNullForBadInput) {
  EXPECT_THROW(make_cover("not a pdf", "pdf"), std::exception);
  EXPECT_THROW(make_cover("not a zip", "epub"), std::exception);
  EXPECT_THROW(make_cover("x", "mobi"), shell::CommandError);
  EXPECT_TRUE(make_cover("<svg/>", "image").is_null());
  const Json custom = make_cover(testing::solid_jpeg(800, 300, 0, 0, 255), "image");
  const auto image = decode_image_data_url(custom.at("dataUrl").get<std::string>());
  ASSERT_TRUE(image);
  EXPECT_EQ(jpeg_size(image->bytes)->width, 200);
}

TEST_F(LibraryCommands, CoverRouteServesOnlyImageDataUrls) {
  const std::string jpeg = testing::solid_jpeg(20, 28, 9, 9, 9);
  // Four records that differ in their cover: an image, a web link, HTML in a data URL and none.
  // Storing them is allowed; it is the route that has to turn the last three away.
  put("good", make_data_url("image/jpeg", jpeg));
  put("link", "https://example.org/c.jpg");
  put("html", "data:text/html;base64,PHNjcmlwdD4=");
  put("none", nullptr);

  std::string mime, body;
  EXPECT_EQ(status_of("cover/good", &mime, &body), 200);
  EXPECT_EQ(mime, "image/jpeg");
  EXPECT_EQ(body, jpeg);
  // The list adds an unknown id, an empty id and a path with an extra part in front of an id that
  // does exist.
  for (const std::string path : {"cover/link", "cover/html", "cover/none", "cover/missing", "cover/", "cover/custom/good"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(status_of(path), 404);
  }
}

TEST_F(LibraryCommands, ListingLeavesCoversOutAndSaysWhichAreImages) {
  // These few bytes are no complete picture, yet hasCover is expected to be true: the listing goes
  // by the form of the data URL and does not decode it.
  put("good", make_data_url("image/png", "\x89PNG"));
  put("bad", "not an image");
  const Json listed = listing();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(registry.invoke("library_count", Json::object()), 2);
  EXPECT_EQ(registry.invoke("library_list", Json::object())["rows"][0].size(),
            registry.invoke("library_list", Json::object())["columns"].size());
  std::map<std::string, Json> by_id;
  // Indexed by id so that the checks do not depend on the order of the listing.
  for (const auto& record : listed) by_id[record.at("id").get<std::string>()] = record;
  EXPECT_FALSE(by_id["good"].contains("cover"));
  EXPECT_TRUE(by_id["good"]["hasCover"].get<bool>());
  EXPECT_FALSE(by_id["bad"]["hasCover"].get<bool>());
  EXPECT_FALSE(by_id["good"]["hasCustomCover"].get<bool>());
  EXPECT_EQ(by_id["good"]["title"], "<b>good");
  EXPECT_NE(by_id["good"]["coverVersion"], by_id["bad"]["coverVersion"]);
}

TEST_F(LibraryCommands, ListingJudgesLongCoversWithoutShippingThem) {
  // 30,000 bytes become 40,000 base64 characters, the same length as the HTML payload below, so
  // length cannot tell the two apart.
  const std::string long_image = make_data_url("image/jpeg", std::string(30000, 'x'));
  put("long_image", long_image);
  put("long_html", "data:text/html;base64," + std::string(40000, 'A'));
  const auto listed_by_id = [&] {
    std::map<std::string, Json> by_id;
    for (const auto& record : listing()) by_id[record.at("id")] = record;
    return by_id;
  };
  auto before = listed_by_id();
  EXPECT_TRUE(before["long_image"]["hasCover"].get<bool>());
  EXPECT_FALSE(before["long_html"]["hasCover"].get<bool>());
  // The whole record stays under 2000 characters, which shows that the 40,000 of the cover are not
  // in it.
  EXPECT_LT(before["long_image"].dump().size(), 2000u);

  // The new cover differs from the old one by a byte at the very end, so a version drawn from the
  // beginning alone would not change.
  put("long_image", make_data_url("image/jpeg", std::string(30000, 'x') + "y"));
  EXPECT_NE(listed_by_id()["long_image"]["coverVersion"], before["long_image"]["coverVersion"]);
}

TEST_F(LibraryCommands, ViewComesInSlicesAndFollowsChanges) {
  // Fields in `extra` are merged over the base ones, which is how a single book gets a folder and
  // pages.
  const auto record = [](const std::string& id, int last_opened, Json extra = Json::object()) {
    Json fields = {{"id", id}, {"name", id + ".txt"}, {"lastOpened", last_opened}};
    fields.update(extra);
    return fields;
  };
  for (int i = 0; i < 5; ++i) registry.invoke("lib_put", {{"record", record("b" + std::to_string(i), i)}});
  registry.invoke("lib_put", {{"record", record("kept", 1, {{"folder", "Keep"}, {"lastPage", 0}, {"totalPages", 4}})}});

  const auto slice = [&](size_t offset, size_t limit) {
    return registry.invoke("library_view", {{"sort", "progress"}, {"grouped", true}, {"offset", offset}, {"limit", limit}});
  };
  const auto ids_of = [](const Json& table) {
    std::vector<std::string> ids;
    // Finds the position of the id column by its name, so the test does not depend on the column
    // order.
    const auto column = std::find(table["columns"].begin(), table["columns"].end(), "id") - table["columns"].begin();
    for (const auto& row : table["rows"]) ids.push_back(row.at(size_t(column)));
    return ids;
  };
  const Json first = slice(0, 2);
  EXPECT_EQ(first["total"], 6);
  // A stored last page of 0 reads as page 1 of 4, ahead of books without pages.
  EXPECT_EQ(first["sections"], Json::parse(R"([{"name":"Keep","count":1},{"name":"Uncategorised","count":5}])"));
  // The slice crosses from one section into the next: `kept` is all of Keep and `b4` opens
  // Uncategorised. The `b` books have no progress to compare, so the last opened comes first.
  EXPECT_EQ(ids_of(first), (std::vector<std::string>{"kept", "b4"}));
  EXPECT_EQ(ids_of(slice(2, 10)), (std::vector<std::string>{"b3", "b2", "b1", "b0"}));
  // An offset past the end is answered with no rows, not with an error.
  EXPECT_TRUE(slice(9, 10)["rows"].empty());
  const Json count_only = slice(0, 0);  // how the Saved badge counts: the total without rows
  EXPECT_TRUE(count_only["rows"].empty());
  EXPECT_EQ(count_only["total"], 6);

  registry.invoke("lib_put", {{"record", record("new", 99)}});
  registry.invoke("lib_delete", {{"id", "kept"}});
  // Both changes must show in the next slice: `new`, opened at 99, leads and `kept` is gone. One
  // added and one removed leave the total at 6.
  EXPECT_EQ(ids_of(slice(0, 3)), (std::vector<std::string>{"new", "b4", "b3"}));
  EXPECT_EQ(slice(0, 1)["total"], 6);
}

}  // namespace
}  // namespace pelio::library
