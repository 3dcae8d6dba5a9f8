#pragma once
#include <string>
#include <string_view>

namespace pelio::library {

// The section a book without a folder is shown in: the analysis theme whose
// seed words occur most among the tokens of its title and file name (lower
// case, split at everything but ASCII letters, digits and "_"; the earlier
// theme wins a tie), else "Fiction & Literature" for an EPUB, "Documents &
// Research" for a PDF, else "Uncategorised".
std::string automatic_theme(std::string_view title, std::string_view name, std::string_view file_type);

}  // namespace pelio::library
