#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelio::text {

// The elements a serialiser has written and not yet closed, level by level
// (a level without a name is an element left out of the output, whose
// children are written in its place), and which of them the page's HTML
// parser would close at a given start tag: an open <p> at a <div>, an <li>
// at the next <li>, an <a> at an <a>, optional end tags at ruby text.
//
// Every answer takes amortised constant time, whatever the nesting depth:
// each level remembers the nearest level below it that settles each
// question, and levels closed early are skipped by following those links.
class ImpliedEndTags {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  void push(std::string_view written_name);
  void pop();
  // The element at `level` was closed before its children ended; the level
  // stays, without a name.
  void mark_closed(size_t level);

  // The outermost level the parser would close at start tag `name`, all
  // written levels above it closing too; kNone when it closes nothing.
  size_t closed_by(std::string_view name);
  // The innermost level that still has a written, open element.
  size_t innermost_written() { return nearest(kWritten); }

 private:
  enum Kind { kParagraph, kLink, kListItem, kDefinitionItem, kRuby, kWritten, kKinds };
  struct Level {
    std::string name;
    // Per kind, the nearest level at or below this one whose element either
    // answers the question (a target) or ends the search.
    std::array<size_t, kKinds> decider;
  };

  static bool is_target(Kind kind, std::string_view name);
  static bool stops_search(Kind kind, std::string_view name);
  size_t resolve(size_t decider, Kind kind);
  size_t nearest(Kind kind);
  size_t ruby_text_closes();

  std::vector<Level> levels_;
};

}  // namespace pelio::text
