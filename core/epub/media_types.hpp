#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelio::epub {

// MIME type of a book entry by its file extension; "application/octet-stream"
// when unknown.
std::string media_type_for_path(std::string_view path);

// Content documents: what a frame would lay out and where script could run.
bool is_content_document_type(std::string_view media_type);

// How a document in the reading order is read for its text.
enum class DocumentKind { Xhtml, Html, Svg };

// The kind of document an item of this media type is; nullopt for images,
// audio, video, data and every other foreign resource. A missing or generic
// type (octet-stream, plain XML, plain text) is judged by the file's extension.
std::optional<DocumentKind> document_kind(std::string_view media_type, std::string_view path);

// Script types; never served as such.
bool is_script_type(std::string_view media_type);

}  // namespace pelio::epub
