#include "epub/epub_commands.hpp"

#include <iostream>
#include <memory>

#include "epub/epub_href.hpp"
#include "epub/media_types.hpp"
#include "epub/open_books.hpp"
#include "util/percent.hpp"
#include "util/utf.hpp"

namespace pelio::epub {
namespace {

using shell::Json;

constexpr std::string_view kRoutePrefix = "book/";
constexpr std::string_view kTextProgressEvent = "epub-text-progress";
// Content documents never run script (the frame may reach the host's
// message handler) and load nothing from outside the book: a remote
// picture or style sheet would tell a third party what is being read.
// Inline styles stay, as books rely on them. Applied to every entry, since a
// book's declared media types cannot be trusted to mark all of its documents.
constexpr std::string_view kContentSecurityPolicy =
    "default-src pelio: data: blob:; style-src pelio: data: blob: 'unsafe-inline'; script-src 'none'; "
    "object-src 'none'";

Json metadata_json(const EpubMetadata& metadata) {
  return {{"title", metadata.title},         {"creators", metadata.creators},
          {"language", metadata.language},   {"identifier", metadata.identifier},
          {"publisher", metadata.publisher}, {"date", metadata.date},
          {"description", metadata.description}, {"subjects", metadata.subjects}};
}

Json spine_json(const std::vector<SpineItem>& spine) {
  Json items = Json::array();
  for (size_t i = 0; i < spine.size(); ++i) {
    items.push_back({{"href", spine[i].path},
                     {"idref", spine[i].idref},
                     {"mediaType", spine[i].media_type},
                     {"linear", spine[i].linear},
                     {"index", i}});
  }
  return items;
}

Json toc_json(const std::vector<TocEntry>& entries) {
  Json list = Json::array();
  for (const TocEntry& entry : entries) {
    list.push_back({{"label", entry.label},
                    {"href", entry.href.empty() ? Json(nullptr) : Json(entry.href)},
                    {"children", toc_json(entry.children)}});
  }
  return list;
}

Json entries_json(const archive::ZipArchive& zip) {
  Json sizes = Json::object();
  for (const archive::ArchiveEntry& entry : zip.entries()) sizes[entry.name] = entry.size;
  return sizes;
}

Json open_result(const std::string& id, const EpubBook& book) {
  const std::string& title = book.metadata().title;
  return {{"bookId", id},
          {"title", title.empty() ? Json(nullptr) : Json(title)},
          {"metadata", metadata_json(book.metadata())},
          {"spine", spine_json(book.spine())},
          {"toc", toc_json(book.toc())},
          {"entries", entries_json(book.archive())},
          {"packagePath", book.package().path},
          {"cover", book.package().cover_path.empty() ? Json(nullptr) : Json(book.package().cover_path)}};
}

// Chapters are given as UTF-16 bounds in the full text rather than as copies
// of it, so the page receives and parses the book's text once.
Json text_result(const BookText& text) {
  Json chapters = Json::array();
  for (const Chapter& chapter : text.chapters) {
    const size_t end = chapter.pos + util::utf16_length(chapter.text);
    Json entry = {{"title", chapter.title}, {"pos", chapter.pos}, {"end", end}};
    if (!chapter.href.empty()) entry["href"] = chapter.href;
    chapters.push_back(std::move(entry));
  }
  return {{"fullText", text.full_text}, {"chapterTexts", std::move(chapters)}};
}

std::shared_ptr<OpenBook> require_book(const OpenBooks& books, const Json& args) {
  const std::string id = shell::require_string(args, "bookId");
  auto book = books.find(id);
  if (!book) throw shell::CommandError("Unknown book: " + id);
  return book;
}

// Reports every tenth of the way and the end, not every item.
ExtractionProgress progress_reporter(shell::CoreContext& context, const std::string& book_id) {
  return [&context, book_id, last_tenth = -1](size_t done, size_t total) mutable {
    const int tenth = static_cast<int>(done * 10 / total);
    if (tenth == last_tenth && done != total) return;
    last_tenth = tenth;
    context.emit(std::string(kTextProgressEvent), {{"bookId", book_id}, {"done", done}, {"total", total}});
  };
}

// Shown in the reading area in place of a chapter that cannot be read
// (larger than the archive limits, damaged); the reason goes to the log.
// Well-formed XHTML, so it reads the same whichever way it is parsed.
constexpr std::string_view kUnreadableChapterPage =
    "<!DOCTYPE html><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><meta charset=\"utf-8\"/><title>Chapter not shown</title></head>"
    "<body><p style=\"margin:3em 1em;text-align:center;font-family:sans-serif\">This chapter cannot be shown</p>"
    "</body></html>";

shell::Resource unreadable_entry(const EpubBook& book, const archive::ArchiveEntry& entry,
                                 const archive::ArchiveError& error) {
  std::cerr << "[epub] " << entry.name << " not served: " << error.what() << '\n';
  if (!document_kind(book.media_type(entry.name), entry.name)) throw shell::ResourceError{500, error.what()};
  return {"text/html", shell::make_memory_blob(std::string(kUnreadableChapterPage)), {}};
}

shell::Resource serve_entry(const OpenBooks& books, std::string_view path) {
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos) throw shell::ResourceError{404, "Not found"};
  const auto open = books.find(std::string(path.substr(0, slash)));
  if (!open) throw shell::ResourceError{404, "Unknown book"};
  const EpubBook& book = open->book();
  const std::string entry_path = util::percent_decode(path.substr(slash + 1));
  const archive::ArchiveEntry* entry = book.archive().find(entry_path);
  if (!entry) throw shell::ResourceError{404, "Not found"};

  shell::Resource resource;
  try {
    resource.body = shell::make_memory_blob(book.archive().read(*entry));
    resource.mime_type = book.media_type(entry->name);
  } catch (const archive::ArchiveError& error) {
    resource = unreadable_entry(book, *entry, error);
  }
  if (is_script_type(resource.mime_type)) resource.mime_type = "text/plain";
  resource.headers = {{"Content-Security-Policy", std::string(kContentSecurityPolicy)},
                      {"X-Content-Type-Options", "nosniff"},
                      {"Cache-Control", "max-age=31536000, immutable"}};
  return resource;
}

}  // namespace

void register_epub_commands(shell::CommandRegistry& registry, shell::CoreContext& context) {
  auto books = std::make_shared<OpenBooks>();

  registry.add("epub_open", [books, &context](const Json& args) {
    shell::BlobPtr blob = context.blobs.get(shell::require_string(args, "blobId"));
    const auto [id, open] = books->add(std::make_unique<EpubBook>(std::move(blob)));
    return open_result(id, open->book());
  });

  registry.add("epub_text", [books, &context](const Json& args) {
    const auto open = require_book(*books, args);
    return text_result(open->text(progress_reporter(context, shell::require_string(args, "bookId"))));
  });

  registry.add("epub_close", [books](const Json& args) {
    return Json{{"closed", books->remove(shell::require_string(args, "bookId"))}};
  });

  context.resources.add(std::string(kRoutePrefix), [books](std::string_view path, std::string_view) {
    return serve_entry(*books, path);
  });
}

}  // namespace pelio::epub
