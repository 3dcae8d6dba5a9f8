/*
 * Checks the steps between a file handed over by the desktop and the page that opens it: the test
 * of the file type, the turning of a URL into a path, and the slot that holds a path until the
 * page asks for it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "shell/openable.hpp"
#include "shell/pending_open.hpp"

using namespace pelio::shell;

TEST(LooksOpenable, AcceptsTheEighteenTypesInAnyCaseOnly) {
  // Only the last extension counts, so x.pdf.part is refused. A name that is nothing but .pdf
  // passes, while pdf without a dot does not.
  const std::pair<const char*, bool> cases[] = {
      {"/b/Book.EPUB", true},  {"x.PDF", true},        {"k.azw3", true},     {"s.pel", true},
      {"b.pelio", true},       {"a.htm", true},        {"n.md", true},       {"n.markdown", false},
      {"a.zip", false},        {"/b/README", false},   {".pdf", true},       {"pdf", false},
      {"x.pdf.part", false},   {"my.docx", true},      {"x.tar.gz", false},  {"a.azw4", false},
      {"c.CBR", true},         {"c.cb7", true},        {"c.cbt", true},        {"c.cb8", false},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(looks_openable(path), expected) << path;
}

TEST(UrlToPath, DecodesLocalFileUrlsAndKeepsOtherText) {
  // Only an empty host or localhost means a local file. A URL with another host or scheme comes
  // back whole, not decoded.
  EXPECT_EQ(url_to_path("file:///home/ann/My%20Book.pdf"), "/home/ann/My Book.pdf");
  EXPECT_EQ(url_to_path("file://localhost/tmp/a.epub"), "/tmp/a.epub");
  EXPECT_EQ(url_to_path("FILE:///tmp/%C3%A9t%C3%A9.txt"), "/tmp/été.txt");
  EXPECT_EQ(url_to_path("file://server/share/a.pdf"), "file://server/share/a.pdf");
  EXPECT_EQ(url_to_path("https://example.org/a.pdf"), "https://example.org/a.pdf");
  EXPECT_EQ(url_to_path("/plain/path.pdf"), "/plain/path.pdf");
}

TEST(PercentDecode, LeavesMalformedEscapesAndReplacesInvalidUtf8) {
  EXPECT_EQ(percent_decode("100%"), "100%");
  EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
  // The literal is split because b is a hex digit and would otherwise be read as part of \xBD.
  EXPECT_EQ(percent_decode("a%FFb"), "a\xEF\xBF\xBD" "b");
}

TEST(PendingOpen, KeepsOnlyTheNewestPathUntilThePageIsReady) {
  PendingOpen pending;
  EXPECT_EQ(pending.receive("/a.pdf"), PendingOpen::Outcome::Stored);
  EXPECT_EQ(pending.receive("/b.pdf"), PendingOpen::Outcome::Stored);
  EXPECT_EQ(pending.take(), "/b.pdf");
  EXPECT_EQ(pending.take(), std::nullopt);
  // The first take made the page ready, and from then on receive answers Deliver and stores
  // nothing.
  EXPECT_TRUE(pending.ready());
  EXPECT_EQ(pending.receive("/c.pdf"), PendingOpen::Outcome::Deliver);
  EXPECT_EQ(pending.take(), std::nullopt);
}

TEST(PendingOpen, NeverLosesAPathRacingWithTheFirstTake) {
  for (int round = 0; round < 200; ++round) {
    PendingOpen pending;
    std::optional<std::string> taken;
    PendingOpen::Outcome outcome{};
    std::thread page([&] { taken = pending.take(); });
    std::thread desktop([&] { outcome = pending.receive("/race.pdf"); });
    page.join();
    desktop.join();
    const bool delivered = outcome == PendingOpen::Outcome::Deliver;
    // Exactly one side must have the path: receive first means Stored and take returns it, take
    // first means an empty take and Deliver.
    EXPECT_NE(delivered, taken.has_value()) << "round " << round;
  }
}
