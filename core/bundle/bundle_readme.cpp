/*
 * Writes the Markdown summary from top to bottom into one string stream. Title, book info and
 * annotation counts come out every time; highlights, themes and subjects get a section only when
 * there is something to list. Record texts are read through string_or, so a missing, empty or
 * mistyped value becomes a default instead of stopping the export.
 */
#include "bundle/bundle_readme.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace pelio::bundle {
namespace {

std::string string_or(const Json& object, const char* key, const std::string& fallback) {
  if (!object.is_object()) return fallback;
  const auto it = object.find(key);
  return it != object.end() && it->is_string() && !it->get_ref<const std::string&>().empty() ? it->get<std::string>() : fallback;
}

// Highlights grouped by colour, colours in the order they first occur.
void append_highlights(std::ostringstream& out, const ReadmeFacts& facts) {
  // A vector keeps the order of first occurrence, which a set would lose. Highlights coloured
  // teal, yellow, teal give a teal section with two entries, then a yellow one with one.
  std::vector<std::string> colours;
  for (const Json& highlight : facts.highlights) {
    const std::string colour = string_or(highlight, "color", "yellow");
    if (std::find(colours.begin(), colours.end(), colour) == colours.end()) colours.push_back(colour);
  }
  out << "## Highlights\n\n";
  for (const std::string& colour : colours) {
    out << "### " << string_or(facts.hl_labels, colour.c_str(), colour) << "\n\n";
    for (const Json& highlight : facts.highlights) {
      // The default colour must match the one used when collecting colours above, or a highlight
      // without a colour could land under the wrong heading or none.
      if (string_or(highlight, "color", "yellow") != colour) continue;
      out << "> " << string_or(highlight, "text", "") << "\n";
      const std::string note = string_or(highlight, "note", "");
      if (!note.empty()) out << "\n*Note: " << note << "*\n";
      const auto page = highlight.find("page");
      // A page of 8 prints as "p.8", a missing or non-numeric one as "p.?".
      out << "\n— p." << (page != highlight.end() && page->is_number() ? js_number(page->get<double>()) : "?") << "\n\n";
    }
  }
}

void append_themes(std::ostringstream& out, const Json& themes) {
  out << "## Themes\n\n";
  for (const Json& theme : themes) {
    const auto strength = theme.is_object() ? theme.find("strength") : theme.end();
    // The strength is taken as a fraction of one: 0.734 prints as 73%. A missing or non-numeric
    // strength prints as 0%.
    const double value = strength != theme.end() && strength->is_number() ? strength->get<double>() : 0;
    out << "- **" << string_or(theme, "theme", "") << "** (" << std::llround(100 * value) << "%)\n";
  }
  out << "\n";
}

}  // namespace

std::string grouped_number(int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  // Works from the right so that each insertion leaves the positions still to come unchanged:
  // 1234567 becomes 1234,567 and then 1,234,567. The sign is kept out of the digits, so no comma
  // can follow it directly.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return value < 0 ? "-" + digits : digits;
}

std::string js_number(double value) {
  // The finite and magnitude tests keep the cast within int64_t, and whole doubles below 1e15
  // convert exactly.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<int64_t>(value));
  return Json(value).dump();
}

std::string bundle_readme(const ReadmeFacts& facts) {
  std::ostringstream out;
  out << "# " << facts.title << "\n\n";
  out << "**Exported from Pelio Reader** on " << facts.local_date << "\n\n";
  out << "## Book info\n- File: " << facts.file_name << "\n- Words: " << grouped_number(facts.words) << "\n";
  // Assumes 250 words a minute: 14280 words give 57.12, shown as 57. With no word count the line
  // is left out.
  if (facts.words > 0) out << "- Reading time: ~" << std::llround(static_cast<double>(facts.words) / 250) << " minutes\n";
  if (facts.fk_grade.is_number()) out << "- Reading level: Grade " << js_number(facts.fk_grade.get<double>()) << "\n";
  out << "\n## Annotations\n- Highlights: " << facts.highlights.size() << "\n- Bookmarks: " << facts.bookmarks.size() << "\n\n";
  if (!facts.highlights.empty()) append_highlights(out, facts);
  if (facts.themes.is_array() && !facts.themes.empty()) append_themes(out, facts.themes);
  if (facts.subjects.is_array() && !facts.subjects.empty()) {
    out << "## Subjects\n\n";
    for (size_t i = 0; i < facts.subjects.size(); ++i) {
      out << (i > 0 ? " · " : "") << (facts.subjects[i].is_string() ? facts.subjects[i].get<std::string>() : "");
    }
    out << "\n";
  }
  return out.str();
}

}  // namespace pelio::bundle
