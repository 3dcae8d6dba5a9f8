/*
 * Builds the JSON that the page receives for a text layout: small helpers each turn one list into
 * an array, and layout_json runs the layout on UTF-16 text and combines their results.
 */
#include "text/layout_json.hpp"

#include "text/contents_list.hpp"
#include "util/utf.hpp"

namespace pelio::text {

using shell::Json;

Json spans_json(const std::vector<TextSpan>& spans) {
  Json out = Json::array();
  for (const TextSpan& span : spans) out.push_back({{"start", span.start}, {"end", span.end}});
  return out;
}

Json chapters_json(const std::vector<Chapter>& chapters) {
  Json out = Json::array();
  for (const Chapter& chapter : chapters) {
    Json entry = {{"title", chapter.title}, {"pos", chapter.pos}, {"end", chapter.end}};
    // The key is left out when the chapter carries no text of its own, so a reader has to test for
    // it.
    if (chapter.text) entry["text"] = *chapter.text;
    out.push_back(std::move(entry));
  }
  return out;
}

Json toc_json(const std::vector<ContentsEntry>& entries) {
  Json out = Json::array();
  for (const ContentsEntry& entry : entries) out.push_back({{"label", entry.label}, {"page", entry.page}});
  return out;
}

Json rank_toc_json(const std::vector<Chapter>& chapters, size_t page_count) {
  std::vector<std::string> titles;
  titles.reserve(chapters.size());
  for (const Chapter& chapter : chapters) titles.push_back(chapter.title);
  return toc_json(contents_entries(titles, static_cast<int>(page_count)));
}

// An absent value becomes null and keeps its key, unlike a chapter's "text".
Json optional_json(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

Json layout_json(std::string_view utf8) {
  // Converted before the layout so that offsets count UTF-16 units: "ö" counts one, though it
  // takes two bytes.
  const std::u16string text = util::utf8_to_utf16(utf8);
  const PlainTextLayout layout = layout_plain_text(text);
  return {{"title", optional_json(layout.title)},
          {"chapters", chapters_json(layout.chapters)},
          {"pages", spans_json(layout.pages)},
          {"toc", toc_json(contents_entries_at(layout.chapters, layout.pages))}};
}

}  // namespace pelio::text
