/*
 * Opens a Word file as a document with text, chapters, pages and, where possible, sanitised HTML.
 * The signature is checked first, and a file of the wrong kind comes back as a problem with a
 * message. Otherwise the package is converted, its HTML sanitised, and chapters and pages are
 * derived from the result. If sanitising fails, pages and chapters come from the raw text alone.
 */
#include "text/docx_document.hpp"

#include <cctype>

#include "text/docx_converter.hpp"
#include "text/docx_package.hpp"
#include "text/html_sanitizer.hpp"
#include "text/js_text.hpp"
#include "text/text_pagination.hpp"
#include "text/utf16_offsets.hpp"
#include "util/percent.hpp"
#include "util/utf.hpp"

namespace pelio::text {
namespace {

DocxDocument problem(DocxDocument::Problem kind, std::string_view message) {
  DocxDocument document;
  document.problem = kind;
  document.message = std::string(message);
  return document;
}

std::vector<TextSpan> html_pages(const SanitizedHtml& clean) {
  // Block bounds are byte offsets into the UTF-8 HTML, whereas pages are measured in UTF-16 units.
  Utf16OffsetCounter offsets(clean.html);
  std::vector<TextSpan> blocks;
  blocks.reserve(clean.blocks.size());
  for (const auto& [start, end] : clean.blocks) {
    const size_t start16 = offsets.at(start);
    blocks.push_back({start16, offsets.at(end)});
  }
  return paginate_blocks(blocks, offsets.at(clean.html.size()));
}

// One chapter per h1-h3 heading; the raw text is shared out evenly by length.
std::vector<Chapter> heading_chapters(const std::vector<HtmlHeading>& headings, size_t text_units) {
  std::vector<Chapter> chapters;
  for (const HtmlHeading& heading : headings) {
    if (heading.level > 3) continue;
    const std::u16string title = util::utf8_to_utf16(heading.text);
    chapters.push_back({util::utf16_to_utf8(cut_units(trim_js(title), kDocxChapterTitleUnits)), 0, 0, std::nullopt});
  }
  // A single heading does not divide a text; the empty result makes the caller use word sections.
  if (chapters.size() < 2) return {};
  const size_t chunk = text_units / chapters.size();
  for (size_t i = 0; i < chapters.size(); ++i) {
    // Positions are estimates, not the headings' places: 1000 units and 4 chapters put the second
    // at 250 to 500.
    chapters[i].pos = i * chunk;
    chapters[i].end = (i + 1) * chunk;
  }
  return chapters;
}

// Pictures the converter placed by their package path load from the picture route.
SanitizeOptions picture_urls(std::string_view prefix) {
  SanitizeOptions options;
  if (prefix.empty()) return options;
  // The lambda keeps its own copy of the prefix, because the view may no longer be valid when the
  // resolver runs.
  options.resolve_image = [prefix = std::string(prefix)](std::string_view path) -> std::optional<std::string> {
    if (!image_mime_type(path)) return std::nullopt;
    return prefix + util::percent_encode_path(path);
  };
  return options;
}

}  // namespace

// Needs a non-null blob. Errors from reading or converting the package reach the caller; only
// those from sanitising are caught.
DocxDocument open_docx(const shell::BlobPtr& blob, std::string_view picture_url_prefix) {
  switch (docx_signature(blob->view())) {
    case DocxSignature::LegacyDoc: return problem(DocxDocument::Problem::LegacyDoc, kLegacyDocMessage);
    case DocxSignature::Encrypted: return problem(DocxDocument::Problem::PasswordProtected, kPasswordProtectedMessage);
    case DocxSignature::Other: return problem(DocxDocument::Problem::NotDocx, kNotDocxMessage);
    case DocxSignature::Zip: break;
  }
  auto package = std::make_shared<const DocxPackage>(blob);
  DocxContent content = convert_docx(*package);
  const std::u16string text16 = util::utf8_to_utf16(content.text);
  // A document of pictures alone, such as scanned pages, has no text but is not empty.
  const bool has_pictures = content.html.find("<img") != std::string::npos;
  if (trim_js(text16).empty() && !has_pictures) return problem(DocxDocument::Problem::Empty, kDocxEmptyMessage);

  DocxDocument document;
  std::optional<SanitizedHtml> clean;
  try {
    clean = sanitize_html(content.html, picture_urls(picture_url_prefix));
  } catch (const std::exception&) {
    // The text alone still makes a readable document.
  }
  if (clean) {
    document.chapters = heading_chapters(clean->headings, text16.size());
    // Must run before the HTML is moved out, as the page offsets are counted in it.
    document.pages = html_pages(*clean);
    document.html = std::move(clean->html);
  } else {
    document.pages = paginate_words(text16);
  }
  // Covers both failed sanitising and a document with fewer than two usable headings.
  if (document.chapters.empty()) document.chapters = word_sections(text16);
  document.text = std::move(content.text);
  document.package = std::move(package);
  return document;
}

}  // namespace pelio::text
