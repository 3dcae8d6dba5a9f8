/*
 * Builds small EPUB archives in memory and checks which entry is taken as the cover, then what the
 * cover maker returns for it. The helpers nest: `container` points at the package document,
 * `package` lists the items, `epub` zips both with the pictures, and `search` runs find_epub_cover
 * on the bytes. The search falls through a fixed order: the cover named in the metadata, a
 * manifest id starting with "cover", the first manifest image, a usual file name, and last the
 * largest image.
 */
#include "library/epub_cover_search.hpp"

#include <gtest/gtest.h>

#include "archive/zip_writer.hpp"
#include "cover_test_images.hpp"
#include "library/cover_maker.hpp"
#include "library/data_url.hpp"

namespace pelio::library {
namespace {

using archive::Compression;
using archive::ZipWriter;
using testing::centre;
using testing::solid_jpeg;

// Red, green and blue grow in that order in width and height, so a case can make the wrong picture
// the bigger one. The colours tell them apart again after decoding.
const std::string kRed = solid_jpeg(60, 80, 230, 20, 20);
const std::string kGreen = solid_jpeg(90, 120, 20, 230, 20);
const std::string kBlue = solid_jpeg(150, 210, 20, 20, 230);

std::string container(const std::string& opf_path) {
  return R"(<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">)"
         R"(<rootfiles><rootfile full-path=")" +
         opf_path + R"(" media-type="application/oebps-package+xml"/></rootfiles></container>)";
}

// Both arguments are inserted as raw XML, one at the end of the metadata and one after the chapter
// item. The chapter is always there, so the spine has something to refer to.
std::string package(const std::string& metadata_extra, const std::string& manifest_extra) {
  return R"(<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="2.0">)"
         R"(<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>T</dc:title>)" +
         metadata_extra + R"(</metadata><manifest><item id="ch1" href="ch1.xhtml" media-type="application/xhtml+xml"/>)" +
         manifest_extra + R"(</manifest><spine><itemref idref="ch1"/></spine></package>)";
}

// An EPUB container: mimetype, container.xml and OEBPS/content.opf, then `entries`.
std::string epub(const std::string& opf, const std::vector<std::pair<std::string, std::string>>& entries) {
  // The EPUB container format wants `mimetype` as the first entry and uncompressed. The package
  // lies in OEBPS, so an href of `img/front.jpg` means the archive path `OEBPS/img/front.jpg`.
  ZipWriter zip;
  zip.add("mimetype", "application/epub+zip", Compression::Stored);
  zip.add("META-INF/container.xml", container("OEBPS/content.opf"));
  zip.add("OEBPS/content.opf", opf);
  zip.add("OEBPS/ch1.xhtml", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>x</p></body></html>");
  for (const auto& [name, bytes] : entries) zip.add(name, bytes, Compression::Stored);
  return zip.finish();
}

// The archive is local and gone on return, so the tests read the entry without it.
std::optional<EpubCoverEntry> search(const std::string& bytes) {
  const archive::ZipArchive zip(shell::make_memory_blob(bytes));
  return find_epub_cover(zip);
}

// Most cases hold a decoy that a later rule would choose. With the metadata naming `front`, the
// blue picture is both larger and earlier in the manifest, so only the metadata can lead to the
// red one. An item with the id `cover` that is an XHTML page must be passed over by its type.
// Names are matched without regard to case, and of two equal largest images the first stays. The
// 6,000,000 byte file is the sole image in its archive, so skipping it leaves nothing.
TEST(EpubCoverSearch, FindsTheCoverEachWayInOrder) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* expected;  // archive path, or "" for none
  } cases[] = {
      {"meta name=cover names a manifest id",
       epub(package(R"(<meta name="cover" content="front"/>)",
                    R"(<item id="big" href="img/big.jpg" media-type="image/jpeg"/>)"
                    R"(<item id="front" href="img/front.jpg" media-type="image/jpeg"/>)"),
            {{"OEBPS/img/big.jpg", kBlue}, {"OEBPS/img/front.jpg", kRed}}),
       "OEBPS/img/front.jpg"},
      {"manifest id starting with cover",
       epub(package("", R"(<item id="other" href="other.xhtml" media-type="application/xhtml+xml"/>)"
                        R"(<item id="big" href="big.jpg" media-type="image/jpeg"/>)"
                        R"(<item id="cover-image" href="c.jpg" media-type="image/jpeg"/>)"),
            {{"OEBPS/big.jpg", kBlue}, {"OEBPS/c.jpg", kRed}}),
       "OEBPS/c.jpg"},
      {"a cover page is not a picture: first manifest image instead",
       epub(package("", R"(<item id="cover" href="cover.xhtml" media-type="application/xhtml+xml"/>)"
                        R"(<item id="pic" href="pic.jpg" media-type="image/jpeg"/>)"),
            {{"OEBPS/cover.xhtml", "<html/>"}, {"OEBPS/pic.jpg", kGreen}}),
       "OEBPS/pic.jpg"},
      {"fixed path only", epub(package("", ""), {{"OEBPS/images/cover.jpg", kRed}, {"OEBPS/images/x.jpg", kBlue}}),
       "OEBPS/images/cover.jpg"},
      {"fixed path in upper case", epub(package("", ""), {{"COVER.JPG", kGreen}, {"z.png", kBlue}}), "COVER.JPG"},
      {"largest image wins, first of equals",
       epub(package("", ""), {{"a/small.jpg", kRed}, {"a/large.jpg", kBlue}, {"a/same.jpg", kBlue}, {"a/mid.PNG", kGreen}}),
       "a/large.jpg"},
      {"an image of 5,000,000 bytes or more is never scanned",
       epub(package("", ""), {{"huge.jpg", std::string(6'000'000, 'x')}}), ""},
      {"no images at all", epub(package("", ""), {}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = search(c.bytes);
    // An empty expected path stands for no cover. Otherwise the assertion must come before the
    // entry is read, as reading an empty optional is undefined.
    if (std::string(c.expected).empty()) {
      EXPECT_FALSE(found);
    } else {
      ASSERT_TRUE(found);
      EXPECT_EQ(found->path, c.expected);
    }
  }
}

// The container document is broken and there is no package at all. The search must carry on to the
// usual file names instead of throwing, and it finds the picture under a folder other than OEBPS.
TEST(EpubCoverSearch, WorksWithoutAReadablePackage) {
  ZipWriter zip;
  zip.add("META-INF/container.xml", "<not xml");
  zip.add("OPS/images/cover.jpg", kGreen);
  const auto found = search(zip.finish());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, "OPS/images/cover.jpg");
}

TEST(EpubCover, IsTheChosenImageAsA200By280Jpeg) {
  const auto bytes = epub(package(R"(<meta name="cover" content="front"/>)",
                                  R"(<item id="front" href="front.jpg" media-type="image/jpeg"/>)"),
                          {{"OEBPS/front.jpg", kRed}, {"OEBPS/other.jpg", kBlue}});
  // The whole path is used here: search, extraction, decoding, cropping, encoding and the data
  // URL.
  const auto url = make_cover_data_url(CoverSource::Epub, shell::make_memory_blob(bytes));
  ASSERT_TRUE(url);
  const auto image = decode_image_data_url(*url);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->mime_type, "image/jpeg");
  const auto size = jpeg_size(image->bytes);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 200);
  EXPECT_EQ(size->height, 280);
  const auto mid = centre(*decode_image(image->bytes));
  // The source red is 230 and its blue 20; the wide margins allow for the losses of JPEG. The
  // other picture in the archive is blue and would fail both checks.
  EXPECT_GT(mid.r, 180);
  EXPECT_LT(mid.b, 80);
}

// A cover that cannot be decoded is not dropped and no other image is tried: its bytes go out
// unchanged, without scaling, under their own type and not as image/jpeg.
TEST(EpubCover, KeepsAnImageThatDoesNotDecodeAsExtracted) {
  const std::string webp = "RIFF\x10\0\0\0WEBPVP8 not really";
  const auto bytes = epub(package(R"(<meta name="cover" content="c"/>)",
                                  R"(<item id="c" href="c.webp" media-type="image/webp"/>)"),
                          {{"OEBPS/c.webp", webp}});
  const auto url = make_cover_data_url(CoverSource::Epub, shell::make_memory_blob(bytes));
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, make_data_url("image/webp", webp));
}

}  // namespace
}  // namespace pelio::library
