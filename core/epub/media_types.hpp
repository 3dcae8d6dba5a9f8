#pragma once
#include <string>
#include <string_view>

namespace pelio::epub {

// MIME type of a book entry by its file extension; "application/octet-stream"
// when unknown.
std::string media_type_for_path(std::string_view path);

// Content documents: what a frame would lay out and where script could run.
bool is_content_document_type(std::string_view media_type);

// Script types; never served as such.
bool is_script_type(std::string_view media_type);

}  // namespace pelio::epub
