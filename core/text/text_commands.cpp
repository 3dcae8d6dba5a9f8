/*
 * Registers the commands that turn a stored blob, or text passed directly, into JSON for display,
 * along with the routes that serve pictures for DOCX and Markdown documents. A command fetches the
 * blob by id, decodes or opens it, and returns its text or HTML with whatever contents data that
 * format has. For pictures, a conversion records the package or folder under an id and puts that
 * id into the URLs it writes; the matching route later looks it up in the same shared store.
 */
#include "text/text_commands.hpp"

#include "text/contents_list.hpp"
#include "text/docx_document.hpp"
#include "text/docx_pictures.hpp"
#include "text/html_book.hpp"
#include "text/layout_json.hpp"
#include "text/markdown_contents.hpp"
#include "text/markdown_images.hpp"
#include "text/markdown_renderer.hpp"
#include "text/plain_text_layout.hpp"
#include "text/text_decoding.hpp"
#include "util/utf.hpp"
#include "util/work_deadline.hpp"

namespace pelio::text {
namespace {

using shell::Json;

std::string_view problem_name(DocxDocument::Problem problem) {
  switch (problem) {
    case DocxDocument::Problem::LegacyDoc: return "legacy_doc";
    case DocxDocument::Problem::PasswordProtected: return "password_protected";
    case DocxDocument::Problem::NotDocx: return "not_docx";
    case DocxDocument::Problem::Empty: return "empty";
    case DocxDocument::Problem::None: break;
  }
  return {};
}

// The reply has two shapes: a failed document carries only the problem and a message, while a good
// one has a null problem and all the other fields. Callers must test problem first.
Json docx_json(DocxDocument document) {
  if (document.problem != DocxDocument::Problem::None)
    return {{"problem", problem_name(document.problem)}, {"message", document.message}};
  const bool has_html = document.html.has_value();
  return {{"problem", nullptr},
          {"text", std::move(document.text)},
          {"html", optional_json(document.html)},
          {"pageKind", has_html ? "html" : "txt"},
          {"pages", spans_json(document.pages)},
          {"chapters", chapters_json(document.chapters)},
          {"toc", rank_toc_json(document.chapters, document.pages.size())}};
}

// Headings are the contents, each reached by its anchor in the one page.
Json markdown_toc_json(const std::vector<MarkdownHeading>& headings) {
  // Starts as an array so that a document without headings gives [] and not null. Headings with no
  // text are left out, as they would have no label.
  Json out = Json::array();
  for (const MarkdownHeading& heading : headings)
    if (!heading.text.empty()) out.push_back({{"label", heading.text}, {"page", 1}, {"id", heading.id}});
  return out;
}

// The real folder of a Markdown file the user chose, whose pictures may show.
std::optional<std::filesystem::path> markdown_folder(const Json& args, const shell::GrantedPaths& granted_paths) {
  // A missing path or a folder that cannot be resolved only means no local pictures, but a path
  // the user did not grant fails the whole command. The grant is checked before the file system is
  // touched.
  const auto path = args.find("path");
  if (path == args.end() || !path->is_string()) return std::nullopt;
  if (!granted_paths.allowed(path->get<std::string>()))
    throw shell::CommandError("Access denied: the file was not chosen by the user");
  std::error_code error;
  auto folder = std::filesystem::canonical(std::filesystem::path(path->get<std::string>()).parent_path(), error);
  if (error) return std::nullopt;
  return folder;
}

}  // namespace

// The handlers hold references to the blob store and `granted_paths`, so both must outlive the
// registry and the resource routes.
void register_text_commands(shell::CommandRegistry& registry, shell::CoreContext& context,
                            const shell::GrantedPaths& granted_paths) {
  auto& blobs = context.blobs;

  registry.add("text_load", [&blobs](const Json& args) {
    const shell::BlobPtr blob = blobs.get(shell::require_string(args, "blobId"));
    std::string text = decode_text_bytes(blob->view());
    if (is_blank(text)) return Json{{"blank", true}};
    // The layout reads `text`, so it must be built before the string is moved into the result.
    Json result = layout_json(text);
    result["blank"] = false;
    result["text"] = std::move(text);
    return result;
  });

  registry.add("text_layout", [](const Json& args) { return layout_json(shell::require_string(args, "text")); });

  // Owned jointly by the command and the route below, so it lives as long as either handler.
  auto docx_packages = std::make_shared<OpenDocxPackages>();
  registry.add("docx_convert", [&blobs, docx_packages](const Json& args) {
    const shell::BlobPtr blob = blobs.get(shell::require_string(args, "blobId"));
    // The id is needed before opening, because open_docx receives the picture URL prefix that
    // contains it.
    const std::string id = docx_packages->next_id();
    const util::WorkDeadline deadline(util::kOpenTimeLimit, "Opening the document");
    DocxDocument document = open_docx(blob, "pelio://app/" + std::string(kDocxPictureRoute) + id + "/");
    // Stored under the same id as in the URLs, and before `document` is moved away. Without this,
    // the route would have no package to read pictures from.
    if (document.package) docx_packages->add(id, document.package);
    return docx_json(std::move(document));
  });
  context.resources.add(std::string(kDocxPictureRoute), [docx_packages](std::string_view path, std::string_view) {
    return serve_docx_picture(*docx_packages, path);
  });

  auto markdown_folders = std::make_shared<OpenMarkdownFolders>();
  registry.add("markdown_render", [&blobs, &granted_paths, markdown_folders](const Json& args) {
    const shell::BlobPtr blob = blobs.get(shell::require_string(args, "blobId"));
    // Left empty when there is no folder, in which case the renderer shows image descriptions
    // instead.
    MarkdownImageResolver resolve_image;
    if (auto folder = markdown_folder(args, granted_paths)) {
      // The folder and its id are captured by value, and the folder is registered once per render,
      // not once per image.
      resolve_image = [folder = *folder, id = markdown_folders->add(*folder)](std::string_view source) {
        return local_picture_url(folder, id, source);
      };
    }
    RenderedMarkdown rendered = render_markdown(decode_text_bytes(blob->view()), kMaxMarkdownOutputBytes, resolve_image);
    // Chapters are located in the rendered text, so this has to come before that text is moved
    // into the reply.
    Json chapters = chapters_json(markdown_chapters(rendered.text, rendered.headings));
    return Json{{"html", std::move(rendered.html)},
                {"text", std::move(rendered.text)},
                {"chapters", std::move(chapters)},
                {"toc", markdown_toc_json(rendered.headings)}};
  });
  context.resources.add(std::string(kMarkdownImageRoute), [markdown_folders](std::string_view path, std::string_view) {
    return serve_markdown_picture(*markdown_folders, path);
  });

  registry.add("html_book_load", [&blobs](const Json& args) {
    // The temporary blob pointer lasts until the end of this statement, which keeps the viewed
    // bytes available while the book is loaded.
    HtmlBook book = load_html_book(blobs.get(shell::require_string(args, "blobId"))->view());
    return Json{{"title", optional_json(book.title)}, {"html", std::move(book.html)}, {"text", std::move(book.text)}};
  });
}

}  // namespace pelio::text
