/*
 * Checks arrange_books on books built in memory, with no database. It takes a list and a query,
 * filters by status and subject, sorts, and returns the ids along with named sections and their
 * counts. The order of the input carries meaning: it is most recently opened first, and books that
 * compare equal must keep it.
 */
#include "library/library_view.hpp"

#include <gtest/gtest.h>

namespace pelio::library {
namespace {

// Sets the section explicitly, so a book belongs to Uncategorised until a test moves it.
ShelfBook book(std::string id, std::string title = {}, double last_opened = 0) {
  ShelfBook shelf_book;
  shelf_book.id = std::move(id);
  shelf_book.sort_title = std::move(title);
  shelf_book.section = kUncategorised;
  shelf_book.last_opened = last_opened;
  return shelf_book;
}

ViewQuery query(std::string sort, bool grouped = false) {
  ViewQuery view_query;
  view_query.sort = std::move(sort);
  view_query.grouped = grouped;
  return view_query;
}

// Books listed most recently opened first, as the database gives them.
std::vector<ShelfBook> four_books() {
  // The values are chosen so that the orders disagree: `b` was opened last but has no progress,
  // `a` was added last, and `d` sorts near the top by title though it is last in the list.
  auto b = book("b", "Alpha", 30);
  b.added_at = 100, b.from_pel = true;
  auto c = book("c", "gamma", 20);
  c.added_at = 200, c.progress = 1.0;
  auto a = book("a", "beta", 10);
  a.added_at = 300, a.progress = 0.5;
  auto d = book("d", "\xC3\x85ngstr\xC3\xB6m", 5);  // Ångström
  d.added_at = 50, d.progress = 0.01, d.from_pel = true;
  return {b, c, a, d};
}

TEST(LibraryView, FiveOrders) {
  // "shared" also filters, keeping the two books with from_pel set. "title" ignores case, putting
  // "beta" before "gamma" and after "Alpha". An unknown name falls back to the recent order.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"recent", {"b", "c", "a", "d"}},
      {"added", {"a", "c", "b", "d"}},
      {"title", {"b", "d", "a", "c"}},  // collation, not bytes: Å sorts with A
      {"progress", {"c", "a", "d", "b"}},
      {"shared", {"b", "d"}},
      {"no such order", {"b", "c", "a", "d"}},
  };
  for (const auto& [sort, expected] : cases) {
    // The query is read from JSON here, so the mapping of sort names is tested along with the
    // sorting.
    EXPECT_EQ(arrange_books(four_books(), ViewQuery::from_json({{"sort", sort}, {"grouped", false}})).ids, expected) << sort;
  }
}

TEST(LibraryView, TiesKeepTheMostRecentlyOpenedFirst) {
  auto books = four_books();
  for (auto& shelf_book : books) shelf_book.sort_title = "same";
  EXPECT_EQ(arrange_books(books, query("title")).ids, (std::vector<std::string>{"b", "c", "a", "d"}));
}

TEST(LibraryView, FiltersByStatusAndSubject) {
  auto a = book("a"), b = book("b"), c = book("c");
  a.read_status = "want", a.subjects_json = R"(["History"])";
  b.read_status = "read", b.subjects_json = "[]";
  c.subjects_json = R"(["History","War"])";
  // An empty string switches a filter off, and two set filters must both hold. Book `b` is the one
  // marked "read" but has no subjects, so "read" with "History" leaves nothing.
  const std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> cases = {
      {"", "", {"a", "b", "c"}},
      {"want", "", {"a"}},
      {"", "History", {"a", "c"}},
      {"read", "History", {}},
  };
  for (const auto& [status, subject, expected] : cases) {
    auto view_query = query("recent");
    view_query.status = status;
    view_query.subject = subject;
    EXPECT_EQ(arrange_books({a, b, c}, view_query).ids, expected) << status << "/" << subject;
  }
}

// Text that is not JSON counts as an empty list; it must neither match nor throw.
TEST(LibraryView, BadSubjectListsMatchNoSubject) {
  auto a = book("a");
  a.subjects_json = "not json";
  auto view_query = query("recent");
  view_query.subject = "History";
  EXPECT_TRUE(arrange_books({a}, view_query).ids.empty());
}

// Reduces the sections to name and count, which can be compared and printed as plain pairs.
std::vector<std::pair<std::string, size_t>> sections_of(const ViewOrder& view) {
  std::vector<std::pair<std::string, size_t>> sections;
  for (const auto& section : view.sections) sections.emplace_back(section.name, section.count);
  return sections;
}

TEST(LibraryView, SectionsLargestFirstUncategorisedLast) {
  std::vector<ShelfBook> books = {book("u1"), book("u2"), book("u3"), book("w"), book("f"), book("l"), book("l2")};
  books[3].section = "War & Conflict";
  books[4].section = "Mine";
  books[5].section = books[6].section = "Love & Desire";
  const auto view = arrange_books(books, query("recent", true));
  using Sections = std::vector<std::pair<std::string, size_t>>;
  // Uncategorised comes last although its three books make it the largest. The two sections of one
  // book follow the order in which their books stand in the list.
  EXPECT_EQ(sections_of(view), (Sections{{"Love & Desire", 2}, {"War & Conflict", 1}, {"Mine", 1}, {kUncategorised, 3}}));
  // The ids run section by section, in the sections' order.
  EXPECT_EQ(view.ids, (std::vector<std::string>{"l", "l2", "w", "f", "u1", "u2", "u3"}));
}

TEST(LibraryView, WhenSectionsShow) {
  using Sections = std::vector<std::pair<std::string, size_t>>;
  auto with_folders = [](bool grouped, std::vector<std::string> folders) {
    auto view_query = query("recent", grouped);
    view_query.folders = std::move(folders);
    return view_query;
  };
  auto later = book("x");
  later.section = "Later";
  // A single book without folders is shown without sections even when they are asked for; a second
  // book is enough to bring them back.
  EXPECT_FALSE(arrange_books({book("one")}, with_folders(true, {})).grouped);
  EXPECT_TRUE(arrange_books({book("one"), book("two")}, with_folders(true, {})).grouped);
  // Folders do not force sections on when the query says not to group.
  EXPECT_FALSE(arrange_books({book("one"), book("two")}, with_folders(false, {"Later"})).grouped);
  // A folder is listed even with no books at all, with a count of 0.
  EXPECT_EQ(sections_of(arrange_books({}, with_folders(true, {"Later"}))), (Sections{{"Later", 0}}));
  // A folder that shares its name with a book's section is the same section, so Later appears once
  // with its one book.
  EXPECT_EQ(sections_of(arrange_books({later}, with_folders(true, {"Later", "Empty"}))), (Sections{{"Later", 1}, {"Empty", 0}}));
}

}  // namespace
}  // namespace pelio::library
