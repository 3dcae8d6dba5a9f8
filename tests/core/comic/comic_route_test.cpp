// Comic commands and the page route, called the way the page calls them.
#include <gtest/gtest.h>

#include <unistd.h>
#include <webp/encode.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "comic/comic_commands.hpp"
#include "comic_fixtures.hpp"
#include "cover_test_images.hpp"
#include "library/data_url.hpp"
#include "shell/core_context.hpp"

namespace pelio::comic {
namespace {

using shell::Json;

// A folder of this test's own, so that runs side by side never share one.
std::filesystem::path make_temp_home() {
  // mkdtemp writes the chosen name over the X characters, so it needs a writable string. After the
  // call, pattern holds the real folder.
  std::string pattern = (std::filesystem::temp_directory_path() / "pelio-comic-XXXXXX").string();
  // This runs while the fixture's members are being built, before a test could report a failure,
  // so the process stops here.
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

// Gives each test its own home folder, context and registry with the comic commands registered, so
// no open comic carries over from one test to the next.
class ComicCommands : public ::testing::Test {
 protected:
  ComicCommands() : context_(shell::AppPaths{home_, home_, home_ / "books", home_ / "print"}) {
    register_comic_commands(registry_, context_);
  }
  ~ComicCommands() override { std::filesystem::remove_all(home_); }

  // Puts the bytes into the context's blob store and passes the command an id, since comic_open
  // takes a blob id and not the data.
  Json open(const std::string& bytes) {
    return registry_.invoke("comic_open", {{"blobId", context_.blobs.add(shell::make_memory_blob(bytes))}});
  }
  // The match yields the handler and the argument to call it with. A path without a route throws
  // the same error type as a handler does, so status_of treats both alike.
  shell::Resource get(const std::string& path) {
    const auto route = context_.resources.match(path);
    if (!route) throw shell::ResourceError{404, "no route"};
    return route->first(route->second, "");
  }
  // Turns a ResourceError into its status. Other exceptions pass through and fail the test.
  int status_of(const std::string& path) {
    try {
      get(path);
      return 200;
    } catch (const shell::ResourceError& error) {
      return error.status;
    }
  }

  // Has to stay above context_, whose constructor arguments are built from this path.
  std::filesystem::path home_ = make_temp_home();
  shell::CoreContext context_;
  shell::CommandRegistry registry_;
};

TEST_F(ComicCommands, PagesAreServedFromTheOpenArchive) {
  const std::string first = library::testing::solid_jpeg(50, 100, 250, 10, 10);
  // Stored out of order. p2.png is a bare header claiming 60000 x 60000, so it is listed by its
  // name but must not be decoded.
  const Json comic = open(testing::zip_of({{"p10.jpg", library::testing::solid_jpeg(5, 5, 0, 0, 0)},
                                           {"p2.png", testing::png_header(60000, 60000)},
                                           {"p1.jpg", first}}));
  ASSERT_TRUE(comic["comicId"].is_string());
  EXPECT_EQ(comic["pages"], Json({"p1.jpg", "p2.png", "p10.jpg"}));
  const std::string id = comic["comicId"];

  // Page numbers in the path start at 1 and follow the sorted list, so 1 is p1.jpg although it was
  // stored last.
  const shell::Resource page = get("comic/" + id + "/1");
  EXPECT_EQ(page.mime_type, "image/jpeg");
  EXPECT_EQ(page.body->view(), first);
  EXPECT_NE(std::find(page.headers.begin(), page.headers.end(),
                      std::pair<std::string, std::string>{"X-Content-Type-Options", "nosniff"}),
            page.headers.end());
  EXPECT_EQ(status_of("comic/" + id + "/2"), 422);  // refused before any decoder sees it
  // With three pages, 0 and 4 fall just outside the range. A number with trailing text, an empty
  // number, an unknown comic id and a path without a page must give 404 as well.
  for (const std::string& path : {"comic/" + id + "/0", "comic/" + id + "/4", "comic/" + id + "/1x",
                                  "comic/" + id + "/", std::string("comic/nobody/1"), "comic/" + id})
    EXPECT_EQ(status_of(path), 404) << path;

  const Json cover = registry_.invoke("comic_cover", {{"comicId", id}});
  const auto picture = library::decode_image_data_url(cover["dataUrl"].get<std::string>());
  ASSERT_TRUE(picture);
  const auto pixels = library::decode_image(picture->bytes);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->width, 200);  // stretched, not cropped: the whole page fills it
  EXPECT_EQ(pixels->height, 280);
  // The source is solid red at 250; the margin down to 200 leaves room for lossy encoding and
  // scaling.
  EXPECT_GT(library::testing::centre(*pixels).r, 200);

  EXPECT_TRUE(registry_.invoke("comic_close", {{"comicId", id}})["closed"].get<bool>());
  EXPECT_EQ(status_of("comic/" + id + "/1"), 404);
}

TEST_F(ComicCommands, WebPFirstPageMakesTheCover) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 40 * 60; ++i) pixels.insert(pixels.end(), {20, 30, 230});
  uint8_t* encoded = nullptr;
  // The stride is 40 pixels of 3 bytes, 120 per row. The encoder allocates the output, which is
  // copied into a string before WebPFree releases it.
  const size_t size = WebPEncodeLosslessRGB(pixels.data(), 40, 60, 40 * 3, &encoded);
  ASSERT_GT(size, 0u);
  const std::string webp(reinterpret_cast<const char*>(encoded), size);
  WebPFree(encoded);

  const Json comic = open(testing::zip_of({{"001.webp", webp}}));
  const Json cover = registry_.invoke("comic_cover", {{"comicId", comic["comicId"]}});
  const auto pixels_out = library::decode_image(library::decode_image_data_url(cover["dataUrl"].get<std::string>())->bytes);
  ASSERT_TRUE(pixels_out);
  EXPECT_GT(library::testing::centre(*pixels_out).b, 200);
}

TEST_F(ComicCommands, ArchiveWithoutImagesHasNoPagesAndSaysItsKind) {
  const testing::Entries text_only = {{"readme.txt", "no pictures here"}};
  for (const auto& [kind, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"CBZ", testing::zip_of(text_only)}, {"CB7", testing::seven_zip_of(text_only)},
           {"CBR", testing::rar_of(text_only)}, {"CBT", testing::tar_of(text_only)}}) {
    const Json comic = open(bytes);
    // Without pages there is nothing to serve, so no comic id is given out. The kind is still
    // reported, so the caller can say what was opened.
    EXPECT_TRUE(comic["comicId"].is_null()) << kind;
    EXPECT_TRUE(comic["pages"].empty()) << kind;
    EXPECT_EQ(comic["kind"], kind);
  }
  EXPECT_THROW(open("plain text"), std::exception);
}

// A page whose entry says it holds 1 GB: listed among the pages, named as
// too large to show, and never inflated.
TEST_F(ComicCommands, AGigabytePageIsNamedTooLarge) {
  std::string zip = testing::zip_of({{"1.jpg", library::testing::solid_jpeg(5, 5, 0, 0, 0)}, {"2.jpg", "tiny"}});
  // Overwrites the uncompressed size of the last entry with 1 GiB, low byte first: 00 00 00 40.
  // The stored data stays as tiny as it was.
  const auto set_size = [&](std::string_view signature, size_t size_offset) {
    const size_t header = zip.rfind(signature);  // the last entry's header: 2.jpg
    ASSERT_NE(header, std::string::npos);
    for (int i = 0; i < 4; ++i) zip[header + size_offset + i] = char((1u << 30) >> (8 * i));
  };
  // ZIP keeps the size twice: at offset 22 of the local header and at offset 24 of the central
  // directory record. Both are changed so that the two agree.
  set_size(std::string_view("PK\x03\x04", 4), 22);
  set_size(std::string_view("PK\x01\x02", 4), 24);
  const Json comic = open(zip);
  ASSERT_TRUE(comic["comicId"].is_string());
  EXPECT_EQ(comic["pages"], Json({"1.jpg", "2.jpg"}));
  // Counted from 1 like the page numbers in the route, so the second page is 2.
  EXPECT_EQ(comic["tooLarge"], Json({2}));
  const std::string id = comic["comicId"];
  EXPECT_EQ(status_of("comic/" + id + "/1"), 200);
  // Asking for the page anyway gives 500, unlike the 422 for a page whose image header is refused.
  EXPECT_EQ(status_of("comic/" + id + "/2"), 500);
}

}  // namespace
}  // namespace pelio::comic
