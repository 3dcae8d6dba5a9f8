#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace pelio::print {

// A4 portrait in points, and the print layout of a text book.
inline constexpr double kPageWidth = 595.28;
inline constexpr double kPageHeight = 841.89;
inline constexpr double kMargin = 56;
inline constexpr double kTitleAdvance = 20;
inline constexpr double kGapAfterTitle = 8;
inline constexpr double kBodyLineHeight = 16;
inline constexpr double kGapAfterParagraph = 8;

// Called now and then with the share of the text laid out so far (0–100).
using TypesetProgress = std::function<void(int percent)>;

// Typesets `title` (Times bold 16 pt) and `text` (Times 12 pt, one block per
// run of blank lines, a single line feed read as a space) into an A4 PDF and
// returns its bytes. Lines break between words, and inside a word that is
// wider than the line; scripts Times lacks come from the fallback fonts, and
// every font is embedded as a subset.
std::string build_text_pdf(std::string_view title, std::string_view text, const TypesetProgress& progress = {});

}  // namespace pelio::print
