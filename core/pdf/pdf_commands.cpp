/*
 * Turns JSON command arguments into calls on open PDFs, and the results back into JSON. pdf_open
 * registers the document and returns its docId; the other commands and the page image route find
 * documents by that id in one shared registry, so pdf_open has to come first. A bad page number or
 * a file that cannot be opened ends as a CommandError, while a missing or wrong password is an
 * ordinary result.
 */
#include "pdf/pdf_commands.hpp"

#include <memory>

#include "pdf/pdf_document_registry.hpp"
#include "pdf/pdf_outline.hpp"
#include "pdf/pdf_page_route.hpp"
#include "pdf/pdf_text.hpp"
#include "pdf/pdf_words.hpp"

namespace pelio::pdf {
namespace {

using shell::CommandError;
using shell::Json;

int require_page(const Json& args, const PdfDocument& doc) {
  const Json& value = shell::require_field(args, "page");
  if (!value.is_number_integer()) throw CommandError("Argument 'page' must be a whole number");
  // Compared as long long before the cast, so a number too large for int is refused rather than
  // cut down.
  const auto page = value.get<long long>();
  if (page < 1 || page > doc.page_count())
    throw CommandError("No page " + std::to_string(page) + " in this PDF (it has " +
                       std::to_string(doc.page_count()) + " pages)");
  return static_cast<int>(page);
}

// The password travels only in this call's arguments; it is never logged.
std::string_view optional_password(const Json& args) {
  const auto it = args.find("password");
  if (it == args.end() || it->is_null()) return {};
  if (!it->is_string()) throw CommandError("Argument 'password' must be text");
  // The view points into `args`, so it must not outlive them.
  return it->get_ref<const std::string&>();
}

Json outline_json(const std::vector<OutlineItem>& items) {
  Json list = Json::array();
  for (const auto& item : items)
    list.push_back({{"title", item.title}, {"page", item.page}, {"children", outline_json(item.children)}});
  return list;
}

Json pages_json(const std::vector<PageBox>& boxes) {
  Json list = Json::array();
  for (const auto& box : boxes)
    list.push_back({{"x0", box.x0}, {"y0", box.y0}, {"width", box.width()}, {"height", box.height()}});
  return list;
}

Json words_json(const PageWords& words, int page) {
  Json lines = Json::array();
  for (const auto& line : words.lines) {
    Json json_line = Json::array();
    for (const auto& word : line)
      json_line.push_back({{"text", word.text}, {"x0", word.x0}, {"y0", word.y0}, {"x1", word.x1}, {"y1", word.y1}});
    lines.push_back(std::move(json_line));
  }
  const PageBox& b = words.bounds;
  return {{"page", page}, {"bounds", {{"x0", b.x0}, {"y0", b.y0}, {"x1", b.x1}, {"y1", b.y1}}}, {"lines", lines}};
}

Json text_json(PdfText text) {
  Json chapters = Json::array();
  // `text` belongs to this function, so its strings can be moved into the JSON instead of copied.
  for (auto& chapter : text.chapters)
    chapters.push_back({{"title", std::move(chapter.title)}, {"text", std::move(chapter.text)}});
  return {{"fullText", std::move(text.full_text)},
          {"pdfPageOffsets", std::move(text.page_offsets)},
          {"chapterTexts", std::move(chapters)}};
}

// Progress events at most once per whole percent (and for the last page),
// so a long document does not flood the page with events.
TextProgress progress_events(shell::CoreContext& context, const std::string& doc_id) {
  // Shared because the callback cannot change its own captures, and copies of it must agree; -1
  // lets the first call through even at 0 percent.
  auto last_percent = std::make_shared<int>(-1);
  return [&context, doc_id, last_percent](int done, int total) {
    // With 300 pages, pages 1 and 2 both give 0 and page 3 gives 1, so page 2 sends nothing. The
    // product is widened first so that it cannot overflow int.
    const int percent = static_cast<int>(static_cast<long long>(done) * 100 / total);
    if (percent == *last_percent && done != total) return;
    *last_percent = percent;
    context.emit("pdf-text-progress", {{"docId", doc_id}, {"done", done}, {"total", total}});
  };
}

}  // namespace

void register_pdf_commands(shell::CommandRegistry& commands, shell::CoreContext& context) {
  // Each handler holds a share of the registry, which so lives as long as they do; `context` is
  // held by reference and must outlive them.
  auto docs = std::make_shared<PdfDocumentRegistry>();

  commands.add("pdf_open", [docs, &context](const Json& args) -> Json {
    auto blob = context.blobs.get(shell::require_string(args, "blobId"));
    std::shared_ptr<PdfDocument> doc;
    // PdfPasswordError derives from PdfOpenError, so its handler has to come first.
    try {
      doc = PdfDocument::open(std::move(blob), optional_password(args));
    } catch (const PdfPasswordError& error) {
      // Not a failure: the page asks for the password and opens again with it.
      return {{"passwordRequired", true}, {"wrongPassword", error.wrong_password()}};
    } catch (const PdfOpenError& error) {
      throw CommandError(error.what());
    }
    Json result = {{"pageCount", doc->page_count()},
                   {"title", doc->title()},
                   {"outline", outline_json(load_outline(*doc))},
                   {"pages", pages_json(doc->page_boxes())}};
    // Registered last: the lines above still read `doc`, which is moved away here, and if one of
    // them throws, no id is left behind.
    result["docId"] = docs->add(std::move(doc));
    return result;
  });

  commands.add("pdf_text", [docs, &context](const Json& args) -> Json {
    const std::string id = shell::require_string(args, "docId");
    auto doc = docs->get(id);
    return text_json(extract_text(*doc, progress_events(context, id)));
  });

  commands.add("pdf_words", [docs](const Json& args) -> Json {
    auto doc = docs->get(shell::require_string(args, "docId"));
    const int page = require_page(args, *doc);
    // The command counts pages from 1, page_words from 0; the answer repeats the caller's number.
    return words_json(page_words(*doc, page - 1), page);
  });

  commands.add("pdf_close", [docs](const Json& args) -> Json {
    return {{"closed", docs->close(shell::require_string(args, "docId"))}};
  });

  add_page_image_route(context.resources, docs);
}

}  // namespace pelio::pdf
