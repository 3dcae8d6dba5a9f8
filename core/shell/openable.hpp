#pragma once
#include <string>
#include <string_view>

namespace pelio::shell {

// True when the path, lower-cased, ends with "." and one of the document
// types the reader opens (pdf, epub, txt, md, doc, docx, mobi, azw, azw3,
// fb2, cbz, cbr, cb7, cbt, html, htm, pel, pelio).
bool looks_openable(std::string_view path);

// Decodes %XX escapes; malformed escapes stay as written. Invalid UTF-8 in
// the result becomes U+FFFD.
std::string percent_decode(std::string_view text);

// Turns a URL handed over by the desktop into a path: a "file" URL without
// a host, or with host "localhost", becomes the local path it names; any
// other text is returned unchanged.
std::string url_to_path(std::string_view url);

}  // namespace pelio::shell
