#pragma once
#include <optional>
#include <string>
#include <vector>

#include "library/shelf.hpp"
#include "shell/command_registry.hpp"

namespace pelio::library {

using shell::Json;

// How the user asked to see the library: one of the five orders, the
// status and subject filters, sections on or off, and the user's folders
// (each gets a section, empty or not).
struct ViewQuery {
  std::string sort = "recent";  // recent, added, title, progress, shared
  std::string status;           // empty: every status
  std::string subject;          // empty: every subject
  bool grouped = true;
  std::vector<std::string> folders;

  // From {"sort", "status", "subject", "grouped", "folders"}; unknown or
  // missing values take the defaults above.
  static ViewQuery from_json(const Json& args);
  // Equal for queries that give the same view.
  std::string key() const;
};

struct ViewSection {
  std::string name;
  size_t count = 0;
};

// The books in the order they are shown, and the sections they fall in:
// sections hold consecutive runs of `ids` in their order. No sections when
// the view is not grouped.
struct ViewOrder {
  std::vector<std::string> ids;
  std::vector<ViewSection> sections;
  bool grouped = false;
};

// Filters, orders and groups books listed most recently opened first.
// Orders are stable (ties keep that order); titles compare as the page's
// localeCompare does (Unicode collation). Sections: largest first, ties in
// first-seen order, "Uncategorised" last; shown with more than one book or
// when a user folder exists.
ViewOrder arrange_books(std::vector<ShelfBook> books, const ViewQuery& query);

}  // namespace pelio::library
