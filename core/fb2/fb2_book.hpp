#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelio::fb2 {

// A FictionBook that cannot be read; the text is the reason shown to the user.
class Fb2Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A FictionBook 2 book reduced to what the reader shows.
struct Fb2Book {
  std::string text;                   // UTF-8, trimmed; starts with the title when there is one
  std::optional<std::string> title;   // book-title, else the first p of a title
  std::optional<std::string> author;  // the title-info authors, joined with ", "
  std::optional<std::string> cover;   // the coverpage image's decoded bytes
};

// Element nesting past this is refused; real books nest a dozen levels.
inline constexpr int kMaxFb2Nesting = 1024;

// Reads a book from its bytes, in the encoding its XML declaration names.
// No DTD is read and no entity is expanded beyond XML's own five. The
// bodies give the text in document order: section and body titles on lines
// of their own, paragraphs, subtitles, verse lines (a stanza per block),
// text-author lines and table rows (cells separated by tabs); <binary>
// data is never text. Throws Fb2Error for XML that does not parse
// or nests elements more than kMaxFb2Nesting deep.
Fb2Book load_fb2(std::string_view bytes);

}  // namespace pelio::fb2
