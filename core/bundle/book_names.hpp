#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelio::bundle {

// True for the file types a bundle may carry as its book: the reader's
// document types, never a bundle.
bool is_book_type(std::string_view type);

// The bundle's book entry for a file type: "book.<type>".
std::string book_entry_name(std::string_view type);

// The name the bundled book is opened and saved under, from the name the
// bundle's manifest claims: its last path component without control
// characters, with an extension that opens it as `type` ("<name>.<type>"
// otherwise); "book.<type>" when nothing usable is left.
std::string plain_book_name(std::string_view claimed, std::string_view type);

// The download name of a bundle: the title (or "book") with every character
// other than an ASCII letter or digit as "-" (one per UTF-16 unit), lower
// case, its first 40 characters, then ".pel".
std::string bundle_file_name(std::string_view title);

}  // namespace pelio::bundle
