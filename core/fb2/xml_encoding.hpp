#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelio::fb2 {

// The encoding named by an XML declaration at the start of the document
// (`<?xml version="1.0" encoding="windows-1251"?>`), as written; nullopt
// without a declaration or an encoding in it.
std::optional<std::string> declared_encoding(std::string_view bytes);

// An XML document's bytes as UTF-8. A byte-order mark wins; then the
// declared encoding, converted through ICU (an encoding ICU does not know
// is read as UTF-8); without either, UTF-8, or where the bytes are not
// UTF-8, windows-1251, else windows-1252 (the choice is logged). Invalid
// bytes become U+FFFD.
// The declaration is left in place: the parser is told the text is UTF-8.
std::string xml_to_utf8(std::string_view bytes);

}  // namespace pelio::fb2
