#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelio::epub {

enum class MarkupKind { Xml, Html, Svg };

// The text of a content document's body (or of its root element when it
// has no body, as in SVG), every run of white space collapsed to one blank,
// trimmed, valid UTF-8. Block elements (paragraphs, headings, list items,
// line breaks …) count as white space at their edges, so words of adjacent
// blocks never run together; the text of <script> and <style>, which is
// never shown, is left out. XML documents that are not well-formed, or that use
// HTML's named entities, are read with the HTML parser instead, the way a
// forgiving reader would still show them. An SVG image contributes the
// words of its <text> elements (one blank between elements) and nothing
// else; unlike a page, SVG that is not well-formed XML shows nothing at all,
// so it gives nullopt. Markup that nests too deeply to parse safely gives
// the text before the nesting goes too deep. nullopt when nothing could be
// parsed.
std::optional<std::string> body_text(std::string_view bytes, MarkupKind kind);

}  // namespace pelio::epub
