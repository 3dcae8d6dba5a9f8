#include "text/implied_end_tags.hpp"

#include <unordered_set>

namespace pelio::text {
namespace {

// Start tags at which the HTML parser closes a <p> open in scope (a table
// only outside quirks mode; closing it there too keeps both parses equal).
bool closes_paragraph(std::string_view name) {
  static const std::unordered_set<std::string_view> names = {
      "address", "article", "aside",  "blockquote", "center", "details", "div", "dl",  "figcaption",
      "figure",  "footer",  "header", "hgroup",     "main",   "nav",     "ol",  "p",   "section",
      "summary", "ul",      "h1",     "h2",         "h3",     "h4",      "h5",  "h6",  "pre",
      "table",   "hr",      "li",     "dd",         "dt"};
  return names.contains(name);
}

// Elements that end the parser's search for an element "in scope".
bool is_scope_boundary(std::string_view name) {
  return name == "table" || name == "td" || name == "th" || name == "caption";
}

// Elements after which the parser starts a new list of active formatting elements.
bool is_formatting_marker(std::string_view name) { return name == "td" || name == "th" || name == "caption"; }

// Elements of the parser's "special" category that end its search for an
// open list item.
bool ends_list_item_search(std::string_view name) {
  static const std::unordered_set<std::string_view> names = {
      "article", "aside",   "blockquote", "br",      "caption", "center", "col",   "colgroup", "dd",
      "details", "dl",      "dt",         "figcaption", "figure", "footer", "h1",  "h2",       "h3",
      "h4",      "h5",      "h6",         "header",  "hgroup",  "hr",     "img",   "li",       "main",
      "nav",     "ol",      "pre",        "section", "summary", "table",  "tbody", "td",       "tfoot",
      "th",      "thead",   "tr",         "ul",      "wbr"};
  return names.contains(name);
}

bool has_optional_end_tag(std::string_view name) {
  return name == "dd" || name == "dt" || name == "li" || name == "p" || name == "rp" || name == "rt";
}

}  // namespace

bool ImpliedEndTags::is_target(Kind kind, std::string_view name) {
  switch (kind) {
    case kParagraph: return name == "p";
    case kLink: return name == "a";
    case kListItem: return name == "li";
    case kDefinitionItem: return name == "dd" || name == "dt";
    case kRuby: return name == "ruby";
    case kWritten: return !name.empty();
    case kKinds: break;
  }
  return false;
}

bool ImpliedEndTags::stops_search(Kind kind, std::string_view name) {
  switch (kind) {
    case kParagraph:
    case kRuby: return is_scope_boundary(name);
    case kLink: return is_formatting_marker(name);
    case kListItem:
    case kDefinitionItem: return ends_list_item_search(name);
    case kWritten:
    case kKinds: break;
  }
  return false;
}

void ImpliedEndTags::push(std::string_view written_name) {
  Level level{std::string(written_name), {}};
  const size_t index = levels_.size();
  for (int k = 0; k < kKinds; ++k) {
    const auto kind = static_cast<Kind>(k);
    if (!written_name.empty() && (is_target(kind, written_name) || stops_search(kind, written_name)))
      level.decider[k] = index;
    else
      level.decider[k] = levels_.empty() ? kNone : resolve(levels_.back().decider[k], kind);
  }
  levels_.push_back(std::move(level));
}

void ImpliedEndTags::pop() { levels_.pop_back(); }

void ImpliedEndTags::mark_closed(size_t level) { levels_[level].name.clear(); }

// Follows a decider past levels closed since it was taken: all levels above
// a closed one closed with it, so the answer lies below it. Shortens the
// path it walked so that no walk is repeated.
size_t ImpliedEndTags::resolve(size_t decider, Kind kind) {
  size_t found = decider;
  while (found != kNone && levels_[found].name.empty())
    found = found == 0 ? kNone : levels_[found - 1].decider[kind];
  for (size_t at = decider; at != found && at != 0;) {
    const size_t next = levels_[at - 1].decider[kind];
    levels_[at - 1].decider[kind] = found;
    at = next == kNone ? found : next;
  }
  return found;
}

size_t ImpliedEndTags::nearest(Kind kind) {
  if (levels_.empty()) return kNone;
  Level& top = levels_.back();
  top.decider[kind] = resolve(top.decider[kind], kind);
  const size_t found = top.decider[kind];
  return found != kNone && is_target(kind, levels_[found].name) ? found : kNone;
}

// Ruby text inside an open ruby closes the innermost elements with optional end tags.
size_t ImpliedEndTags::ruby_text_closes() {
  if (nearest(kRuby) == kNone) return kNone;
  size_t lowest = kNone;
  for (size_t level = nearest(kWritten); level != kNone && has_optional_end_tag(levels_[level].name);) {
    lowest = level;
    level = level == 0 ? kNone : resolve(levels_[level - 1].decider[kWritten], kWritten);
  }
  return lowest;
}

size_t ImpliedEndTags::closed_by(std::string_view name) {
  size_t lowest = kNone;
  const auto take = [&lowest](size_t level) {
    if (level != kNone && (lowest == kNone || level < lowest)) lowest = level;
  };
  if (name == "li") take(nearest(kListItem));
  if (name == "dd" || name == "dt") take(nearest(kDefinitionItem));
  if (name == "a") take(nearest(kLink));
  if (name == "rt" || name == "rp") take(ruby_text_closes());
  if (closes_paragraph(name)) take(nearest(kParagraph));
  return lowest;
}

}  // namespace pelio::text
